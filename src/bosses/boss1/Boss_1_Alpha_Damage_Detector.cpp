// Boss 1's hit volumes.
#include "bosses/boss1/Boss_1_Alpha_Damage_Detector.hpp"

#include "bosses/BossHit.hpp"
#include "bosses/boss1/Boss_1_Alpha_Behav.hpp"
#include "player/BulletBehav.hpp"
#include "state/StaticVal.hpp"

namespace rf {

namespace {
// Sorts contacts in two steps: TakeShipBullet gets the first say, and what it does not take counts
// only if it carries this tag. ShieldDamage then decides whether a returned throw lowers the
// boss's health or breaks the shield.
const TagId kReturned = InternTag("PlayerBulletSuccessParry");
} // namespace

void Boss_1_Alpha_Damage_Detector::OnContactEnter(GameObject* other) {
    bool hit = false;
    if (TakeShipBullet(other, ShieldDamage, hit)) {
        // A bullet can be taken without hit being set; it then ends here and costs the boss
        // nothing.
        if (hit && BossBehav) BossBehav->UpdateHealth(StaticVal::cpd);
        return;
    }
    BulletBehav* shot = other->Get<BulletBehav>();
    if (other->CompareTag(kReturned)) {
        // the object is the boss's again for its next throw
        other->SetTag("Bullet_Boss_Special_1");
        if (!ShieldDamage) {
            if (shot) shot->PlayBulletEnemyParrySucceedParent();
            other->SetActive(false);
            if (BossBehav) BossBehav->UpdateHealth(StaticVal::cpd + kReturnedBonus);
        } else {
            if (shot) shot->PlayBulletShieldParryEnemySucceed();
            other->SetActive(false);
            // gameObject() is this volume, so the shield that was struck is the one handed over.
            if (BossBehav) BossBehav->Phase2ShieldDestroy(gameObject());
        }
    }
}

RF_CLASS(Boss_1_Alpha_Damage_Detector) {
    c.Field("BossBehav", &Boss_1_Alpha_Damage_Detector::BossBehav)
        .Field("ShieldDamage", &Boss_1_Alpha_Damage_Detector::ShieldDamage);
}

} // namespace rf
