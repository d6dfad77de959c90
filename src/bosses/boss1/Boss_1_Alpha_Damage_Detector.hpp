// A hit volume of boss 1: turns the ship's bullets and returned throws into damage, or, on a
// phase-2 shield, deflects the bullets and lets a returned throw break the shield.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_1_Alpha_Behav;

class Boss_1_Alpha_Damage_Detector : public Behaviour {
public:
    Ref<Boss_1_Alpha_Behav> BossBehav;
    bool ShieldDamage = false;

    static constexpr float kReturnedBonus = 14; // a returned throw hits for cpd + 14

    void OnContactEnter(GameObject* other) override;
};

} // namespace rf
