// Boss 3's hit volumes.
#include "bosses/boss3/Boss_3_DamageDetector.hpp"

#include "bosses/BossHit.hpp"
#include "bosses/boss3/Boss_3_Stats.hpp"
#include "player/BulletBehav.hpp"
#include "state/StaticVal.hpp"

namespace rf {

namespace {
// Contacts are sorted into the ship's bullets, which TakeShipBullet gets to claim first, and
// returned special shots, known by their tag. Either kind reaches BossStat as StaticVal::cpd plus
// a bonus.
const TagId kReturned = InternTag("PlayerBulletSuccessParry");
} // namespace

void Boss_3_DamageDetector::OnContactEnter(GameObject* other) {
    if (!enabled()) return;
    bool hit = false;
    if (TakeShipBullet(other, ShieldDamage, hit)) {
        // A claimed bullet with hit still false costs no health. With cpd 2 and baseDamage 3 a hit
        // passes on 5.
        if (hit && BossStat) BossStat->UpdateHealth(StaticVal::cpd + float(baseDamage));
        return;
    }
    BulletBehav* shot = other->Get<BulletBehav>();
    // The tag is changed below before the damage, so a further contact with this shot no longer
    // counts as a return.
    if (other->CompareTag(kReturned)) {
        // the shot is the boss's again for its next throw
        other->SetTag("Bullet_Boss_Special_1");
        if (shot) shot->PlayBulletEnemyParrySucceedParent();
        other->SetActive(false);
        if (BossStat) BossStat->UpdateHealth(StaticVal::cpd + kReturnedBonus);
    }
}

RF_CLASS(Boss_3_DamageDetector) {
    c.Field("ShieldDamage", &Boss_3_DamageDetector::ShieldDamage)
        .Field("BossStat", &Boss_3_DamageDetector::BossStat)
        .Field("baseDamage", &Boss_3_DamageDetector::baseDamage);
}

} // namespace rf
