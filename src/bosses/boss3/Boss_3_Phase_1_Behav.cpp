// Boss 3's first phase.
#include "bosses/boss3/Boss_3_Phase_1_Behav.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss3/Boss_3_Drone_Fly.hpp"
#include "bosses/boss3/Boss_3_Normal_Shoot.hpp"
#include "bosses/boss3/Boss_3_Parry_Shoot.hpp"
#include "stage/ObstacleManager.hpp"
#include "state/_GameManager.hpp"

namespace rf {

// The phase is a chain of scheduled calls. InitiateMovement picks a side and reschedules itself
// while OnUpdate does the walking; InitiateAttack breaks that loop and draws a bullet pattern,
// obstacle rows or a combo of both. The stop method of an attack schedules the next
// InitiateAttack, so a path that skips it ends the chain. move tells OnUpdate whether to walk, and
// comboatt tells the single attacks to leave their ending to the combo.
void Boss_3_Phase_1_Behav::SetBool(const char* name, bool v) {
    if (anim) anim->SetBool(name, v);
}

void Boss_3_Phase_1_Behav::OnEnable() {
    if (bossaud) bossaud->PlayOnce(0); // the entrance
}

void Boss_3_Phase_1_Behav::OnStart() {
    anim = gameObject()->Get<Animator>();
    // Summed once, so chances changed after the start do not enter the range of the roll.
    sumWeight = touhouAttackChance + obstacleChance + comboShotChance;
    const float delay = gamemanager ? float(gamemanager->delayTime) : 0.f;
    Schedule("InitiateMovement", delay + 2);
    // With a delayTime of 3 and an attackTimerVal of 5, the drones leave at 3 s, the walk starts
    // at 5 s and the first attack is drawn at 10 s.
    Schedule("InitiateAttack", delay + attackTimerVal + 2);
    Schedule("EnableDrone", delay);
    if (ObstacleManager* rows = obstacleParentOBJ.get()) {
        // The rows take their timing from this phase, which overwrites what the manager had set
        // for itself.
        rows->minAppear = minAppear;
        rows->maxAppear = maxAppear;
        rows->maxInterlude = maxInterlude;
        rows->flat = flat;
    }
}

void Boss_3_Phase_1_Behav::EnableDrone() {
    if (flyDroneParent)
        for (GameObject* d : flyDroneParent->children())
            if (auto* drone = d->Get<Boss_3_Drone_Fly>()) drone->MoveToPosFunc();
    // The gun's first volley comes 1 s after this call, while the drones carrying its nozzles are
    // still on their 2 s flight.
    if (auto* gun = gameObject()->Get<Boss_3_Normal_Shoot>())
        gun->startShoot(timingNormalShootEachFlyDrone, timingShootFlyDroneShot, delayNormalShootAfterFlyDroneShot);
    // A period of 0 or less leaves the special shots out of this phase.
    if (timingParryShoot > 0)
        if (auto* launcher = gameObject()->Get<Boss_3_Parry_Shoot>()) launcher->delayAttack(timingParryShoot);
}

void Boss_3_Phase_1_Behav::InitiateMovement() {
    move = true;
    SetBool("move", true);
    // The upper bound is exclusive, so the side is 0 or 1 with equal chance.
    const int side = GlobalRandom().Range(0, 2);
    goRight = side != 0;
    if (anim) {
        // A trigger the animator has not used yet would otherwise play the opposite turn later.
        anim->ResetTrigger(goRight ? "left" : "right");
        anim->SetTrigger(goRight ? "right" : "left");
    }
    const int next = GlobalRandom().Range(1, 4); // 1 to 3 s
    Schedule("InitiateMovement", float(next));
}

void Boss_3_Phase_1_Behav::OnUpdate() {
    if (!move) return;
    GameObject* o = gameObject();
    const Vec3 p = o->localPosition();
    // Right is towards negative x: with a kWalkEnd of 4 the walk to the right ends at x = -4.
    const float goal = goRight ? -kWalkEnd : kWalkEnd;
    if (goRight ? p.x <= goal : p.x >= goal) {
        // Only the animation stops; move stays true, so the next choice of side sets the boss
        // walking again.
        SetBool("move", false); // at the end of its walk it stands until the next choice
        return;
    }
    o->SetLocalPosition(MoveTowards(p, Vec3(goal, p.y, p.z), speed * DeltaTime()));
}

void Boss_3_Phase_1_Behav::InitiateAttack() {
    SetBool("move", false);
    move = false;
    // Has to come before the attack is scheduled below, or it would drop that call too.
    CancelAllScheduled(); // the walking loop ends
    int r = GlobalRandom().Range(1, sumWeight);
    // The chances are taken off the roll in turn, and the first to bring it to 0 or below wins.
    // With 50, 30 and 20, a roll of 50 is a pattern, 70 leaves 20 and then -10 for the rows, and
    // 85 leaves 35, 5 and -15 for the combo.
    r -= touhouAttackChance;
    if (r <= 0) {
        world().Trace("boss_attack", {{"kind", "pick_touhou"}, {"shooter", gameObject()->name()}});
        if (anim && anim->GetBool("touhou")) return;
        SetBool("touhou", true);
        Schedule("StartAttackTouhou", 2.f);
        return;
    }
    r -= obstacleChance;
    if (r <= 0) {
        world().Trace("boss_attack", {{"kind", "pick_obstacle"}, {"shooter", gameObject()->name()}});
        if (anim) anim->SetTrigger("obstacle");
        Schedule("StartAttackObstacle", 0.12f);
        return;
    }
    r -= comboShotChance;
    if (r <= 0) {
        world().Trace("boss_attack", {{"kind", "pick_combo"}, {"shooter", gameObject()->name()}});
        StartSequence(StartAttackCombo());
    }
}

void Boss_3_Phase_1_Behav::StartAttackTouhou() {
    int sum = 0;
    for (int w : touhouAttackWeight) sum += w;
    int r = GlobalRandom().Range(1, sum);
    for (size_t i = 0; i < touhouAttackWeight.size(); ++i) {
        r -= touhouAttackWeight[i];
        if (r > 0) continue;
        // The weights may outnumber the patterns. Such a draw, or an empty slot, fires nothing,
        // but the stop below is still scheduled and the chain goes on.
        if (i < touhouAttackOBJ.size())
            if (ShotController* pattern = touhouAttackOBJ[i].get()) {
                pattern->gameObject()->SetActive(true);
                pattern->StartShoot();
                world().Trace("boss_attack", {{"kind", "touhou"}, {"pattern", pattern->gameObject()->name()}});
            }
        break;
    }
    // In a combo StartAttackCombo calls the stop itself; a second one from here would restart
    // walking and attacks twice.
    if (!comboatt) Schedule("StopAttackTouhou", touhouTimer);
}

void Boss_3_Phase_1_Behav::StopAttackTouhou() {
    SetBool("touhou", false);
    // The drawn pattern is not remembered, so the whole list is stopped and hidden.
    for (const Ref<ShotController>& pattern : touhouAttackOBJ)
        if (pattern) {
            pattern->StopShoot();
            pattern->gameObject()->SetActive(false);
        }
    Schedule("InitiateMovement", 0.5f);
    // The walk restarted above lasts until this call, whose InitiateAttack cancels it.
    Schedule("InitiateAttack", attackTimerVal);
}

void Boss_3_Phase_1_Behav::StartAttackObstacle() {
    if (bossaud) bossaud->PlayOnceShoot(1);
    if (obstacleParentOBJ) obstacleParentOBJ->startAttack(3);
    if (comboatt) return; // in a combo the boss stands still and the combo ends the rows
    // Outside a combo the boss walks again while the rows are still coming.
    Schedule("InitiateMovement", 1.f);
    Schedule("StopAttackObstacle", obstacleTimer);
}

void Boss_3_Phase_1_Behav::StopAttackObstacle() {
    if (anim) anim->ResetTrigger("obstacle");
    if (obstacleParentOBJ) obstacleParentOBJ->stopAttack();
    // No movement is scheduled here, because the walk begun in StartAttackObstacle is still
    // running.
    Schedule("InitiateAttack", attackTimerVal);
}

Sequence Boss_3_Phase_1_Behav::StartAttackCombo() {
    // Set before anything is scheduled, as both StartAttackObstacle and StartAttackTouhou read it
    // when they run.
    comboatt = true;
    if (anim) anim->SetTrigger("obstacle");
    Schedule("StartAttackObstacle", 0.12f);
    co_await WaitGame(1.0);
    SetBool("touhou", true);
    // Seen from the start of the combo, the rows begin at 0.12 s, the pose at 1 s and the pattern
    // at 2.5 s. With a comboTotalTimer of 10 everything stops at 11 s.
    Schedule("StartAttackTouhou", 1.5f);
    co_await WaitGame(comboTotalTimer);
    // Calls the manager directly: StopAttackObstacle would schedule an InitiateAttack of its own
    // beside the one from StopAttackTouhou.
    if (obstacleParentOBJ) obstacleParentOBJ->stopAttack();
    StopAttackTouhou();
    comboatt = false;
}

void Boss_3_Phase_1_Behav::OnDisable() {
    // Used for switching the patterns off, but it also schedules a walk and an attack. The cancel
    // must therefore come after it, or the disabled phase would go on.
    StopAttackTouhou();
    CancelAllScheduled();
    StopAllSequences();
}

RF_CLASS(Boss_3_Phase_1_Behav) {
    c.Field("gamemanager", &Boss_3_Phase_1_Behav::gamemanager)
        .Field("bossaud", &Boss_3_Phase_1_Behav::bossaud)
        .Field("flyDroneParent", &Boss_3_Phase_1_Behav::flyDroneParent)
        .Field("timingNormalShootEachFlyDrone", &Boss_3_Phase_1_Behav::timingNormalShootEachFlyDrone)
        .Field("timingShootFlyDroneShot", &Boss_3_Phase_1_Behav::timingShootFlyDroneShot)
        .Field("delayNormalShootAfterFlyDroneShot", &Boss_3_Phase_1_Behav::delayNormalShootAfterFlyDroneShot)
        .Field("normalShootAllAtTheSameTime", &Boss_3_Phase_1_Behav::normalShootAllAtTheSameTime)
        .Field("timingParryShoot", &Boss_3_Phase_1_Behav::timingParryShoot)
        .Field("speed", &Boss_3_Phase_1_Behav::speed)
        .Field("attackTimerVal", &Boss_3_Phase_1_Behav::attackTimerVal)
        .Field("touhouAttackChance", &Boss_3_Phase_1_Behav::touhouAttackChance)
        .Field("obstacleChance", &Boss_3_Phase_1_Behav::obstacleChance)
        .Field("comboShotChance", &Boss_3_Phase_1_Behav::comboShotChance)
        .Field("touhouAttackOBJ", &Boss_3_Phase_1_Behav::touhouAttackOBJ)
        .Field("touhouAttackWeight", &Boss_3_Phase_1_Behav::touhouAttackWeight)
        .Field("touhouTimer", &Boss_3_Phase_1_Behav::touhouTimer)
        .Field("obstacleParentOBJ", &Boss_3_Phase_1_Behav::obstacleParentOBJ)
        .Field("obstacleTimer", &Boss_3_Phase_1_Behav::obstacleTimer)
        .Field("minAppear", &Boss_3_Phase_1_Behav::minAppear)
        .Field("maxAppear", &Boss_3_Phase_1_Behav::maxAppear)
        .Field("maxInterlude", &Boss_3_Phase_1_Behav::maxInterlude)
        .Field("flat", &Boss_3_Phase_1_Behav::flat)
        .Field("comboTotalTimer", &Boss_3_Phase_1_Behav::comboTotalTimer)
        .Op("EnableDrone", &Boss_3_Phase_1_Behav::EnableDrone)
        .Op("InitiateMovement", &Boss_3_Phase_1_Behav::InitiateMovement)
        .Op("InitiateAttack", &Boss_3_Phase_1_Behav::InitiateAttack)
        .Op("StartAttackTouhou", &Boss_3_Phase_1_Behav::StartAttackTouhou)
        .Op("StopAttackTouhou", &Boss_3_Phase_1_Behav::StopAttackTouhou)
        .Op("StartAttackObstacle", &Boss_3_Phase_1_Behav::StartAttackObstacle)
        .Op("StopAttackObstacle", &Boss_3_Phase_1_Behav::StopAttackObstacle)
        .Seq("StartAttackCombo", &Boss_3_Phase_1_Behav::StartAttackCombo);
}

} // namespace rf
