// A hit volume of boss 3: turns the ship's bullets and returned special shots into damage. An
// armoured volume deflects the bullets but not a returned shot, which always hurts.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_3_Stats;

class Boss_3_DamageDetector : public Behaviour {
public:
    bool ShieldDamage = false; // armour: the ship's bullets bounce off
    Ref<Boss_3_Stats> BossStat;
    int baseDamage = 0; // added to every bullet's damage on this volume

    static constexpr float kReturnedBonus = 14; // a returned special shot hits for cpd + 14

    void OnContactEnter(GameObject* other) override;
};

} // namespace rf
