// One hit on a boss, as every boss takes it: a hit of d points (1 when it brings none: a boss never
// takes a hit for nothing) lowers its health bar's fill by d / health, and the body wears its damage
// look until 0.2 s after the last hit, when the boss's reenableNormalMat puts the normal look back.
#pragma once

#include "platform/platform.hpp"
#include "player/BulletBehav.hpp"

namespace rf {

struct BossHit {
    float damage; // points the hit dealt
    float share;  // of the bar it removed
};

inline constexpr float kBossFlashTime = 0.2f;

inline BossHit TakeBossHit(Behaviour& boss, float multiplier, float health, Image* bar, MeshRenderer* body,
                           const MaterialRef& damageLook) {
    const float d = multiplier > 0 ? multiplier : 1.f;
    const float share = d / health;
    if (bar) bar->SetFillAmount(bar->fillAmount() - share);
    if (body) body->material = damageLook;
    boss.CancelScheduled("reenableNormalMat");
    boss.Schedule("reenableNormalMat", kBossFlashTime);
    return {d, share};
}

// A ship bullet ("BulletNormal") meeting one of a boss's volumes: armour throws it off with the
// deflect effect, anything else takes it with the hit effect; either way the bullet is used up.
// False when `other` is no ship bullet; `hit` says whether the boss takes the bullet's damage.
inline bool TakeShipBullet(GameObject* other, bool armour, bool& hit) {
    static const TagId kShipBullet = InternTag("BulletNormal");
    if (!other->CompareTag(kShipBullet)) return false;
    if (BulletBehav* shot = other->Get<BulletBehav>()) {
        if (armour) shot->PlayBulletShieldParryEnemy();
        else shot->PlayHitParticle();
    }
    other->SetActive(false);
    hit = !armour;
    return true;
}

} // namespace rf
