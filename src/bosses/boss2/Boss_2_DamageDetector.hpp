// A hit volume of boss 2: turns the ship's bullets and returned special shots into damage, or, on an
// armoured volume, deflects them.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_2_Stats;

class Boss_2_DamageDetector : public Behaviour {
public:
    bool ShieldDamage = false; // armoured: hits are deflected and deal nothing
    Ref<Boss_2_Stats> BossStat;
    int baseDamage = 0; // added to a ship bullet's bonus; phase 2 opens its weak point with 5

    static constexpr float kReturnedBonus = 14; // a returned special shot hits for cpd + 14

    void OnContactEnter(GameObject* other) override;
};

} // namespace rf
