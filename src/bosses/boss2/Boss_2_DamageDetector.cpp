// Boss 2's hit volumes.
#include "bosses/boss2/Boss_2_DamageDetector.hpp"

#include "bosses/BossHit.hpp"
#include "bosses/boss2/Boss_2_Stats.hpp"
#include "player/BulletBehav.hpp"
#include "state/Stage.hpp"
#include "state/StaticVal.hpp"

namespace rf {

namespace {
const TagId kReturnedShot = InternTag("PlayerBulletSuccessParry");
} // namespace

void Boss_2_DamageDetector::OnContactEnter(GameObject* other) {
    if (!enabled()) return;
    bool hit = false;
    if (TakeShipBullet(other, ShieldDamage, hit)) {
        if (hit && BossStat) BossStat->UpdateHealth(StaticVal::cpd + float(baseDamage));
        return;
    }
    BulletBehav* shot = other->Get<BulletBehav>();
    if (!other->CompareTag(kReturnedShot)) return;
    // the shot is the boss's again for its next throw
    other->SetTag("Bullet_Boss_Special_1");
    if (ShieldDamage) {
        if (shot) shot->PlayBulletShieldParryEnemySucceed();
        other->SetActive(false);
        return;
    }
    if (shot) shot->PlayBulletEnemyParrySucceedParent();
    other->SetActive(false);
    Boss_2_Stats* stats = BossStat.get();
    if (!stats) return;
    stats->UpdateHealth(StaticVal::cpd + kReturnedBonus);
    // Phase 2 faints under a returned shot, but only while the boss lives: the blow that empties the
    // bar (or leaves a sliver below the dead mark) ends the phase instead.
    if (CurrentStage().Is(kBoss2, 1) && stats->Alive())
        if (auto* phase = stats->gameObject()->Get<Boss2PhaseBehav>()) phase->GotAttackedParryFaint();
}

RF_CLASS(Boss_2_DamageDetector) {
    c.Field("ShieldDamage", &Boss_2_DamageDetector::ShieldDamage)
        .Field("BossStat", &Boss_2_DamageDetector::BossStat)
        .Field("baseDamage", &Boss_2_DamageDetector::baseDamage);
}

} // namespace rf
