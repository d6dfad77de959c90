// One of boss 1's laser columns: while the column pattern runs it sticks to a muzzle's x and y at
// a fixed depth in front of the ship.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss1_Bullet_2_Behav : public Behaviour {
public:
    ObjRef objToFollow;
    float ZPos = 0; // kept for the scene; the depth is kDepth

    static constexpr float kDepth = 10.5f;

    void OnUpdate() override;
};

} // namespace rf
