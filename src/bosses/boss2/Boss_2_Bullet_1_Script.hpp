// A plain bullet of boss 2's gun: flies along its own forward axis, optionally at the ship's
// height, and goes back to its pool past the play area or on a wall.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_2_Bullet_1_Script : public Behaviour {
public:
    float speed = 20; // units per second
    bool move = true;
    bool lockPosToPlayer = false; // keeps the bullet at the ship's height

    static constexpr float kMinZ = -15; // past the camera
    static constexpr float kMaxZ = 100; // far down the road

    void OnStart() override;
    void OnUpdate() override;
    void OnContactEnter(GameObject* other) override;

private:
    ObjRef player;
};

} // namespace rf
