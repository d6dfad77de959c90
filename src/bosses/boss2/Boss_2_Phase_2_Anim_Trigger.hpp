// What Boss 2's phase-2 clips call: the weak point opening and closing (its base damage), and the
// explosions of the death.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_2_DamageDetector;

class Boss_2_Phase_2_Anim_Trigger : public Behaviour {
public:
    Ref<Boss_2_DamageDetector> DamageDetector; // the weak point's volume
    ObjRef Boss;                               // the body, hidden by the last explosion
    ObjRef Explosion;

    static constexpr int kOpenDamage = 5;
    static constexpr float kExplosionTime = 0.4f;

    void EnableDamage();
    void DisableDamage();
    void EnableExplosion();
    void EnableExplosionEnd();
    void DisableExplosion();

private:
    void Sound(int clip);
};

} // namespace rf
