// A bullet of boss 3's gun: flies straight along its own forward axis and is gone past the camera,
// far behind the boss, or on touching a wall.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_3_Bullet : public Behaviour {
public:
    float speed = 20; // units per second
    float minZ = -15, maxZ = 100;

    void OnUpdate() override;
    void OnContactEnter(GameObject* other) override;
};

} // namespace rf
