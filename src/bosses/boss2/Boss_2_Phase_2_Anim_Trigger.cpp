// Boss 2's phase-2 animation events.
#include "bosses/boss2/Boss_2_Phase_2_Anim_Trigger.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss2/Boss_2_DamageDetector.hpp"

namespace rf {

// Turns clip events into changes on the boss: it opens and closes the weak point by setting the
// detector's base damage, and shows a timed explosion with its sound. Both explosions share one
// object and one closing call, DisableExplosion; the final one also switches the boss object off.
// A missing parent or sound player just means silence.
void Boss_2_Phase_2_Anim_Trigger::Sound(int clip) {
    GameObject* parent = gameObject()->parent();
    if (auto* audio = parent ? parent->Get<Boss1_Audio>() : nullptr) audio->PlayOnce(clip);
}

void Boss_2_Phase_2_Anim_Trigger::EnableDamage() {
    if (DamageDetector) DamageDetector->baseDamage = kOpenDamage;
    world().Trace("boss_weak_point", {{"open", true}});
}

void Boss_2_Phase_2_Anim_Trigger::DisableDamage() {
    // Zero closes the weak point while the detector itself stays enabled; EnableDamage puts the
    // damage back.
    if (DamageDetector) DamageDetector->baseDamage = 0;
    world().Trace("boss_weak_point", {{"open", false}});
}

void Boss_2_Phase_2_Anim_Trigger::EnableExplosion() {
    if (Explosion) Explosion->SetActive(true);
    Sound(3);
    Schedule("DisableExplosion", kExplosionTime);
}

void Boss_2_Phase_2_Anim_Trigger::EnableExplosionEnd() {
    if (Explosion) Explosion->SetActive(true);
    Sound(4);
    if (Boss) Boss->SetActive(false);
    // The blast outlives the hidden boss by kExplosionTime before it is switched off.
    Schedule("DisableExplosion", kExplosionTime);
}

void Boss_2_Phase_2_Anim_Trigger::DisableExplosion() {
    if (Explosion) Explosion->SetActive(false);
}

RF_CLASS(Boss_2_Phase_2_Anim_Trigger) {
    // DisableExplosion is listed because Schedule calls it by this name.
    c.Field("DamageDetector", &Boss_2_Phase_2_Anim_Trigger::DamageDetector)
        .Field("Boss", &Boss_2_Phase_2_Anim_Trigger::Boss)
        .Field("Explosion", &Boss_2_Phase_2_Anim_Trigger::Explosion)
        .Op("EnableDamage", &Boss_2_Phase_2_Anim_Trigger::EnableDamage)
        .Op("DisableDamage", &Boss_2_Phase_2_Anim_Trigger::DisableDamage)
        .Op("EnableExplosion", &Boss_2_Phase_2_Anim_Trigger::EnableExplosion)
        .Op("EnableExplosionEnd", &Boss_2_Phase_2_Anim_Trigger::EnableExplosionEnd)
        .Op("DisableExplosion", &Boss_2_Phase_2_Anim_Trigger::DisableExplosion);
}

} // namespace rf
