// A landed special shot of Boss 2's phase 3.
#include "bosses/boss2/Boss_2_Phase_3_SpecBullet.hpp"

namespace rf {

// Lets a landed shot burst and then puts it away. DelayDeactive starts the spread and books
// DisableOBJ, which stops it and hides the object. CancelLinger drops that timer and the spread,
// so a shot thrown again is not switched off in flight by its last landing.
void Boss_2_Phase_3_SpecBullet::StartShoot() {
    if (!BulletRandomSpread) return;
    // The spread's object goes active first, because a controller inactive in the hierarchy does
    // not fire.
    BulletRandomSpread.gameObject()->SetActive(true);
    BulletRandomSpread->StartShoot();
}

void Boss_2_Phase_3_SpecBullet::StopShoot() {
    if (!BulletRandomSpread) return;
    BulletRandomSpread->StopShoot();
    BulletRandomSpread.gameObject()->SetActive(false);
}

void Boss_2_Phase_3_SpecBullet::DelayDeactive(int timer) {
    StartShoot();
    if (anim) anim->SetTrigger("doAnim");
    Schedule("DisableOBJ", float(timer));
    world().Trace("boss_shot_linger", {{"shot", gameObject()->name()}, {"seconds", timer}});
}

void Boss_2_Phase_3_SpecBullet::DisableOBJ() {
    StopShoot();
    if (auto* r = gameObject()->Get<MeshRenderer>()) r->SetEnabled(false);
    gameObject()->SetActive(false);
    // The shift is relative, so each expiry moves the object 5 more units along world -z from
    // where it stands.
    gameObject()->Translate(Vec3(0, 0, -5), Space::World);
}

void Boss_2_Phase_3_SpecBullet::CancelLinger() {
    CancelScheduled("DisableOBJ");
    StopShoot();
}

RF_CLASS(Boss_2_Phase_3_SpecBullet) {
    c.Field("BulletRandomSpread", &Boss_2_Phase_3_SpecBullet::BulletRandomSpread)
        .Field("anim", &Boss_2_Phase_3_SpecBullet::anim)
        .Op("DelayDeactive", &Boss_2_Phase_3_SpecBullet::DelayDeactive)
        .Op("DisableOBJ", &Boss_2_Phase_3_SpecBullet::DisableOBJ);
}

} // namespace rf
