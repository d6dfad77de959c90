// Boss 3's gun.
#include "bosses/boss3/Boss_3_Normal_Shoot.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss3/Boss3GunSettings.hpp"
#include "state/Stage.hpp"

namespace rf {

// OnStart fills the pool and asks the behaviour of the current phase whether the nozzles fire
// together. startShoot then sets up a cycle that feeds itself: ShootBullet repeats until
// StopTempShoot cancels it and schedules ShotAgain, which calls startShoot again with the stored
// numbers. Bullets are never handed back explicitly; an inactive one is free.
void Boss_3_Normal_Shoot::OnStart() {
    if (bulletParent && bullet)
        for (int i = 0; i < kPoolSize; ++i) world().Instantiate(bullet, bulletParent.get());
    const char* phase = CurrentStage().Is(kBoss3, 0) ? "Boss_3_Phase_1_Behav" : "Boss_3_Phase_2_Behav";
    // If the phase behaviour is absent or offers no gun settings, sametime stays false and the
    // nozzles take turns.
    if (auto* settings = dynamic_cast<Boss3GunSettings*>(gameObject()->GetByClass(phase)))
        sametime = settings->NormalShootAllAtTheSameTime();
}

void Boss_3_Normal_Shoot::OnDisable() {
    CancelAllScheduled();
    StopAllSequences();
}

void Boss_3_Normal_Shoot::startShoot(float repeattime, int stopTime, int startShootAgain) {
    if (startshoot) return;
    // Left before startshoot is set, so a later call with a usable period can still start the
    // cycle.
    if (repeattime <= 0) {
        LogOnce("Boss_3_Normal_Shoot on '" + gameObject()->name() + "': a volley period of 0 or less fires nothing");
        return;
    }
    ScheduleRepeating("ShootBullet", 1.f, repeattime);
    repeatTimeThis = repeattime;
    stopTimeThis = stopTime;
    shootAgainThis = startShootAgain;
    // Counted from this call and not from the first volley. With 0.5, 3 and 2, volleys run from 1
    // s until the stop at 3 s, the cycle restarts at 5 s and fires again at 6 s.
    Schedule("StopTempShoot", float(stopTime));
    startshoot = true;
}

void Boss_3_Normal_Shoot::StopTempShoot() {
    CancelScheduled("ShootBullet");
    Schedule("ShotAgain", float(shootAgainThis));
}

void Boss_3_Normal_Shoot::ShotAgain() {
    // Has to be cleared first, or startShoot would take the cycle for a running one and return.
    startshoot = false;
    startShoot(repeatTimeThis, stopTimeThis, shootAgainThis);
}

void Boss_3_Normal_Shoot::ShootBullet() {
    if (bossAud) bossAud->PlayOnceShoot(0);
    if (!bulletParent || nozzleShot.empty()) return;
    const int first = nozzlecounter;
    int fired = 0;
    for (GameObject* b : bulletParent->children()) {
        // A bullet in flight is passed over; if none is free, the loop ends without a shot.
        if (b->activeInHierarchy()) continue;
        GameObject* nozzle = nozzleShot[size_t(nozzlecounter)].get();
        if (!nozzle) break; // a nozzle that is gone stops the volley
        ++fired;
        b->SetPosition(nozzle->position());
        b->SetRotation(nozzle->rotation());
        // Activated only after it has been placed, so the bullet does not appear where its last
        // flight ended.
        b->SetActive(true);
        if (GameObject* look = nozzle->child(0)) {
            NozzAnim = look->Get<Animator>();
            if (NozzAnim) NozzAnim->SetTrigger("shoot");
        }
        // Wrapping to 0 also ends the volley, so one volley uses no nozzle twice. Four nozzles
        // firing together send four bullets; if the pool runs dry after two, the next volley
        // starts at nozzle 2.
        if (++nozzlecounter >= int(nozzleShot.size())) {
            nozzlecounter = 0;
            break;
        }
        if (!sametime) break; // one nozzle a volley, in turn
    }
    world().Trace("boss_volley", {{"shooter", gameObject()->name()}, {"nozzle", first}, {"bullets", fired}});
}

// Also drops a waiting StopTempShoot or ShotAgain, so the cycle does not resume by itself after
// the pause.
void Boss_3_Normal_Shoot::cancelShoot() { CancelAllScheduled(); }

RF_CLASS(Boss_3_Normal_Shoot) {
    c.Field("bossAud", &Boss_3_Normal_Shoot::bossAud)
        .Field("bullet", &Boss_3_Normal_Shoot::bullet)
        .Field("bulletParent", &Boss_3_Normal_Shoot::bulletParent)
        .Field("nozzleShot", &Boss_3_Normal_Shoot::nozzleShot)
        .Op("StopTempShoot", &Boss_3_Normal_Shoot::StopTempShoot)
        .Op("ShotAgain", &Boss_3_Normal_Shoot::ShotAgain)
        .Op("ShootBullet", &Boss_3_Normal_Shoot::ShootBullet)
        .Op("cancelShoot", &Boss_3_Normal_Shoot::cancelShoot);
}

} // namespace rf
