// Switches its object off a set time after each enabling, or when an animation event says so
// (so effects return to their pools by themselves).
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Player_Anim_Trigger : public Behaviour {
public:
    float timerDead = 0; // seconds; 0 or less: only an animation event switches the object off

    void OnEnable() override;
    void DisableThisObject();
};

} // namespace rf
