// Boss 3's phases 2 and 3.
#include "bosses/boss3/Boss_3_Phase_2_Behav.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss3/Boss_3_Drone.hpp"
#include "bosses/boss3/Boss_3_Drone_Fly.hpp"
#include "bosses/boss3/Boss_3_Normal_Shoot.hpp"
#include "bosses/boss3/Boss_3_Parry_Shoot.hpp"
#include "platform/sequence_helpers.hpp"
#include "stage/ObstacleManager.hpp"
#include "state/_GameManager.hpp"

namespace rf {

namespace {
constexpr float kWalkEnd = 5; // local x of either end of the boss's walk while down

// Goes through the whole list, not just the pattern that was picked, so the caller need not know
// which one is firing; null entries are skipped.
void StopPatterns(const std::vector<Ref<ShotController>>& list) {
    for (auto& c : list)
        if (c) {
            c->StopShoot();
            c->gameObject()->SetActive(false);
        }
}
} // namespace

void Boss_3_Phase_2_Behav::OnCreate() {
    if (ObstacleManager* o = obstacleParentOBJ.get()) {
        o->minAppear = minAppear;
        o->maxAppear = maxAppear;
        o->maxInterlude = maxInterlude;
        o->flat = flat;
        o->minHide = minHide;
    }
}

void Boss_3_Phase_2_Behav::OnStart() {
    if (bossAudio) bossAudio->PlayOnce(0);
    anim_ = gameObject()->Get<Animator>();
    const float opening = gamemanager ? float(gamemanager->delayTime) : 0.f;
    Schedule("SpawnDrone", opening + 0.5f);
}

// The order matters: StopShootTouhouBoss schedules a new ValidateMovementDir 0.5 s ahead, and
// CancelAllScheduled has to come after it to remove that call too. Reversed, the disabled boss
// would keep a pending choice.
void Boss_3_Phase_2_Behav::OnDisable() {
    StopShootTouhouBoss();
    CancelAllScheduled();
    StopAllSequences();
}

// ---- drones up ----

void Boss_3_Phase_2_Behav::SpawnDrone() {
    droneCounter = 2;
    if (GameObject* ground = groundDroneParent.get()) {
        for (GameObject* c : ground->children())
            if (auto* d = c->Get<Boss_3_Drone>()) d->MoveToPosFunc();
    }
    if (GameObject* fly = flyDroneParent.get()) {
        for (GameObject* c : fly->children())
            if (auto* d = c->Get<Boss_3_Drone_Fly>()) d->MoveToPosFunc();
    }
    // the drones fight where they stand and no longer follow the boss
    if (groundDroneParent && bossAudio) groundDroneParent->SetParent(bossAudio->gameObject());
    Schedule("StartAllShooting", 1);
    world().Trace("boss3_drones_out");
}

void Boss_3_Phase_2_Behav::StartAllShooting() {
    if (groundDroneParent) groundDroneParent->SetActive(true);
    if (flyDroneParent) flyDroneParent->SetActive(true);
    Schedule("InitiateDroneMovement", 1);
    // One obstacle loop at a time: the fall of the drones reschedules the old loop once more, and
    // a second loop started here beside it would double the decisions with every cycle.
    CancelScheduled("spawnObstacle");
    Schedule("spawnObstacle", float(obstacleTimer));
    if (auto* gun = gameObject()->Get<Boss_3_Normal_Shoot>())
        gun->startShoot(timingNormalShootEachFlyDrone, timingShootFlyDroneShot, delayNormalShootAfterFlyDroneShot);
    if (auto* launcher = gameObject()->Get<Boss_3_Parry_Shoot>()) launcher->delayAttack(timingParryShoot);
}

void Boss_3_Phase_2_Behav::InitiateDroneMovement() {
    // Every choice starts from silence: fire begun by the last choice ends here, and only the
    // shoot branch turns it on again.
    GroundDroneShoot(false);
    const int toGoal = GlobalRandom().Range(0, 3);
    if (toGoal == 0) droneToGoal = true;
    droneSumWeight_ = droneShootWeight + droneMoveWeight;
    // Weighted draw by subtraction. With shoot 3 and move 2, a draw of 3 leaves 0 and shoots; a
    // draw of 4 leaves 1, then -1 after the second subtraction, and walks.
    int d = GlobalRandom().Range(0, droneSumWeight_ + 1);
    d -= droneShootWeight;
    if (d <= 0) {
        droneMove = false;
        GroundDroneShoot(true);
        Schedule("InitiateDroneMovement", shootTimer + 0.5f);
        world().Trace("boss3_drone_choice", {{"choice", "shoot"}});
        return;
    }
    d -= droneMoveWeight;
    if (d <= 0) {
        droneMove = true;
        const float walk = GlobalRandom().Range(1.f, 2.f);
        Schedule("InitiateDroneMovement", walk);
        world().Trace("boss3_drone_choice", {{"choice", "move"}});
    }
}

void Boss_3_Phase_2_Behav::GroundDroneShoot(bool val) {
    GameObject* ground = groundDroneParent.get();
    if (!ground) return;
    for (GameObject* c : ground->children())
        if (auto* d = c->Get<Boss_3_Drone>()) d->Shoot(val);
}

// Either skips a turn or runs a wave, and each path schedules exactly one follow-up. With
// obstacleTimer at 6, a skip asks again 6 s later; a wave runs for 6 s and StopAttackObstacle then
// waits another 6 s, so the next decision comes after 12 s.
void Boss_3_Phase_2_Behav::spawnObstacle() {
    const int skip = GlobalRandom().Range(0, 2);
    world().Trace("boss3_obstacle", {{"wave", skip != 0}});
    if (skip == 0) {
        Schedule("spawnObstacle", float(obstacleTimer));
        return;
    }
    if (bossAudio) bossAudio->PlayOnceShoot(1);
    if (anim_) anim_->SetTrigger("obstacle");
    if (obstacleParentOBJ) obstacleParentOBJ->startAttack(obstacleDelay);
    Schedule("StopAttackObstacle", float(obstacleTimer));
}

void Boss_3_Phase_2_Behav::StopAttackObstacle() {
    // Clears a trigger the animator has not consumed yet, so the gesture cannot play after the
    // wave is over.
    if (anim_) anim_->ResetTrigger("obstacle");
    if (obstacleParentOBJ) obstacleParentOBJ->stopAttack();
    if (!goDown_) Schedule("spawnObstacle", float(obstacleTimer));
}

// ---- boss down ----

void Boss_3_Phase_2_Behav::CancelAllShooting() {
    CancelScheduled("InitiateDroneMovement");
    CancelScheduled("spawnObstacle");
    StopAttackObstacle();
    // Undoes the reparenting of SpawnDrone: the ground drones hang under the boss again and go
    // down with it.
    if (groundDroneParent) groundDroneParent->SetParent(gameObject());
    GroundDroneShoot(false);
    droneMove = false;
    StartSequence(GoDown());
    world().Trace("boss3_descend");
}

// Takes about 2 s before goDown_ is set: 0.5 s of waiting, the 1 s tween, 0.5 s more. GoUp is then
// started as a separate sequence, so its timer runs beside the boss's choices.
Sequence Boss_3_Phase_2_Behav::GoDown() {
    co_await WaitGame(0.5);
    if (anim_) anim_->SetTrigger("descend");
    // the step grows with the time since the trigger
    co_await Tween(1, GameClock(), Pass::EndOfFrame, [this](TweenStep s) {
        GameObject* o = gameObject();
        const Vec3 p = o->localPosition();
        // Only y changes. From kUpY to kDownY is 2.3 units; at 60 frames a second the steps 1/60,
        // 2/60, 3/60 and so on add up to that in 17 frames, about 0.3 s, and MoveTowards then
        // holds the boss there for the rest of the tween.
        o->SetLocalPosition(MoveTowards(p, Vec3(p.x, kDownY, p.z), s.elapsed));
    });
    co_await WaitGame(0.5);
    // Must be true before the choice scheduled below runs, since ValidateMovementDir gives up when
    // it is false.
    goDown_ = true;
    Schedule("ValidateMovementDir", 1);
    StartSequence(GoUp());
}

void Boss_3_Phase_2_Behav::ValidateMovementDir() {
    // Breaks the loop after DoneDown: a StopShootTouhouBoss still pending at that moment schedules
    // one more choice, which ends here.
    if (!goDown_) {
        CancelScheduled("ValidateMovementDir");
        return;
    }
    bossWeightSum_ = bossShootWeight + bossMovementWeight;
    int r = GlobalRandom().Range(1, bossWeightSum_);
    // With movement 5 and shooting 5, a draw of 5 leaves 0 and walks; a draw of 6 leaves 1, then
    // -4 below, and fires.
    r -= bossMovementWeight;
    if (r <= 0) {
        move_ = true;
        if (anim_) anim_->SetBool("move", true);
        const int side = GlobalRandom().Range(0, 2);
        goRight_ = side != 0;
        if (anim_) {
            // The opposite trigger may still be pending from an earlier walk; left set, it could
            // play the wrong direction.
            anim_->ResetTrigger(goRight_ ? "left" : "right");
            anim_->SetTrigger(goRight_ ? "right" : "left");
        }
        Schedule("ValidateMovementDir", 2);
        return;
    }
    r -= bossShootWeight;
    if (r <= 0) {
        if (anim_) {
            anim_->SetBool("move", false);
            anim_->SetBool("touhou", true);
        }
        move_ = false;
        StartSequence(StartShootTouhouBoss());
        // The pattern itself starts 1 s into the sequence, so a bossShootTimer of 5 gives 4 s of
        // fire; at 1 or less the stop would no longer be sure to come after the start.
        Schedule("StopShootTouhouBoss", float(bossShootTimer));
    }
}

Sequence Boss_3_Phase_2_Behav::StartShootTouhouBoss() {
    co_await WaitGame(1);
    // Pairs patterns with weights by index; entries beyond the shorter list are ignored. If either
    // list is empty the loop does not run and nothing fires, while the scheduled stop still keeps
    // the choices going.
    const size_t n = std::min(touhouAttackOBJ.size(), touhouAttackWeight.size());
    int sum = 0;
    for (size_t i = 0; i < n; ++i) sum += touhouAttackWeight[i];
    int r = GlobalRandom().Range(0, sum); // from 0: the first pattern wins ties
    for (size_t i = 0; i < n; ++i) {
        // With weights 2 and 3, a draw of 2 leaves 0 and takes pattern 0; a draw of 3 leaves 1,
        // then -2, and takes pattern 1.
        r -= touhouAttackWeight[i];
        if (r > 0) continue;
        if (ShotController* c = touhouAttackOBJ[i].get()) {
            c->gameObject()->SetActive(true);
            c->StartShoot();
            world().Trace("boss3_pattern", {{"pattern", int(i)}});
        }
        // Leaves even when the chosen entry is null, so no other pattern is started in its place.
        co_return;
    }
}

void Boss_3_Phase_2_Behav::StopShootTouhouBoss() {
    StopPatterns(touhouAttackOBJ);
    if (anim_) anim_->SetBool("touhou", false);
    Schedule("ValidateMovementDir", 0.5f);
}

void Boss_3_Phase_2_Behav::OnUpdate() {
    if (!move_) return;
    GameObject* o = gameObject();
    const Vec3 p = o->localPosition();
    const float goal = goRight_ ? -kWalkEnd : kWalkEnd;
    const bool arrived = goRight_ ? p.x <= goal : p.x >= goal;
    // move_ stays true at the end of the walk, so this branch repeats each frame and the boss
    // stands there until the next choice.
    if (arrived) {
        if (anim_) anim_->SetBool("move", false);
        return;
    }
    o->SetLocalPosition(MoveTowards(p, Vec3(goal, p.y, p.z), float(bossSpeed) * DeltaTime()));
}

// ---- boss up ----

void Boss_3_Phase_2_Behav::DoneDown() {
    CancelScheduled("ValidateMovementDir");
    if (anim_) {
        anim_->SetBool("touhou", false);
        anim_->SetBool("move", false);
    }
    // Cleared before GoUp moves the boss, otherwise OnUpdate would go on pulling x toward a walk
    // end during the rise.
    move_ = false;
    goDown_ = false;
    droneCounter = 2;
}

// With timerGoDown at 10, SpawnDrone follows about 13.1 s after goDown_ was set: 10 s down, waits
// of 0.8 and 0.5, the 1 s rise and 0.8 more.
Sequence Boss_3_Phase_2_Behav::GoUp() {
    co_await WaitGame(timerGoDown);
    DoneDown();
    co_await WaitGame(0.8);
    if (anim_) anim_->SetTrigger("ascend");
    co_await WaitGame(0.5);
    co_await Tween(1, GameClock(), Pass::EndOfFrame, [this](TweenStep s) {
        GameObject* o = gameObject();
        const Vec3 p = o->localPosition();
        // Also brings x back to 0, wherever the last walk ended, so the next cycle starts from the
        // middle.
        o->SetLocalPosition(MoveTowards(p, Vec3(0, kUpY, p.z), s.elapsed));
    });
    co_await WaitGame(0.8);
    world().Trace("boss3_ascended");
    SpawnDrone();
}

// The strings passed to Schedule and CancelScheduled in this class match the Op names below, so
// renaming a method means changing both.
RF_CLASS(Boss_3_Phase_2_Behav) {
    c.Field("bossAudio", &Boss_3_Phase_2_Behav::bossAudio)
        .Field("gamemanager", &Boss_3_Phase_2_Behav::gamemanager)
        .Field("groundDroneParent", &Boss_3_Phase_2_Behav::groundDroneParent)
        .Field("droneCounter", &Boss_3_Phase_2_Behav::droneCounter)
        .Field("droneToGoal", &Boss_3_Phase_2_Behav::droneToGoal)
        .Field("droneMove", &Boss_3_Phase_2_Behav::droneMove)
        .Field("droneShootWeight", &Boss_3_Phase_2_Behav::droneShootWeight)
        .Field("droneMoveWeight", &Boss_3_Phase_2_Behav::droneMoveWeight)
        .Field("droneHealth", &Boss_3_Phase_2_Behav::droneHealth)
        .Field("shootTimer", &Boss_3_Phase_2_Behav::shootTimer)
        .Field("flyDroneParent", &Boss_3_Phase_2_Behav::flyDroneParent)
        .Field("timingNormalShootEachFlyDrone", &Boss_3_Phase_2_Behav::timingNormalShootEachFlyDrone)
        .Field("timingShootFlyDroneShot", &Boss_3_Phase_2_Behav::timingShootFlyDroneShot)
        .Field("delayNormalShootAfterFlyDroneShot", &Boss_3_Phase_2_Behav::delayNormalShootAfterFlyDroneShot)
        .Field("normalShootAllAtTheSameTime", &Boss_3_Phase_2_Behav::normalShootAllAtTheSameTime)
        .Field("timingParryShoot", &Boss_3_Phase_2_Behav::timingParryShoot)
        .Field("obstacleParentOBJ", &Boss_3_Phase_2_Behav::obstacleParentOBJ)
        .Field("obstacleTimer", &Boss_3_Phase_2_Behav::obstacleTimer)
        .Field("obstacleDelay", &Boss_3_Phase_2_Behav::obstacleDelay)
        .Field("minAppear", &Boss_3_Phase_2_Behav::minAppear)
        .Field("maxAppear", &Boss_3_Phase_2_Behav::maxAppear)
        .Field("maxInterlude", &Boss_3_Phase_2_Behav::maxInterlude)
        .Field("minHide", &Boss_3_Phase_2_Behav::minHide)
        .Field("flat", &Boss_3_Phase_2_Behav::flat)
        .Field("touhouAttackOBJ", &Boss_3_Phase_2_Behav::touhouAttackOBJ)
        .Field("touhouAttackWeight", &Boss_3_Phase_2_Behav::touhouAttackWeight)
        .Field("timerGoDown", &Boss_3_Phase_2_Behav::timerGoDown)
        .Field("bossShootWeight", &Boss_3_Phase_2_Behav::bossShootWeight)
        .Field("bossMovementWeight", &Boss_3_Phase_2_Behav::bossMovementWeight)
        .Field("bossSpeed", &Boss_3_Phase_2_Behav::bossSpeed)
        .Field("bossShootTimer", &Boss_3_Phase_2_Behav::bossShootTimer)
        .Op("SpawnDrone", &Boss_3_Phase_2_Behav::SpawnDrone)
        .Op("StartAllShooting", &Boss_3_Phase_2_Behav::StartAllShooting)
        .Op("InitiateDroneMovement", &Boss_3_Phase_2_Behav::InitiateDroneMovement)
        .Op("GroundDroneShoot", &Boss_3_Phase_2_Behav::GroundDroneShoot)
        .Op("spawnObstacle", &Boss_3_Phase_2_Behav::spawnObstacle)
        .Op("StopAttackObstacle", &Boss_3_Phase_2_Behav::StopAttackObstacle)
        .Op("CancelAllShooting", &Boss_3_Phase_2_Behav::CancelAllShooting)
        .Op("ValidateMovementDir", &Boss_3_Phase_2_Behav::ValidateMovementDir)
        .Op("StopShootTouhouBoss", &Boss_3_Phase_2_Behav::StopShootTouhouBoss)
        .Op("DoneDown", &Boss_3_Phase_2_Behav::DoneDown)
        .Seq("GoDown", &Boss_3_Phase_2_Behav::GoDown)
        .Seq("GoUp", &Boss_3_Phase_2_Behav::GoUp)
        .Seq("StartShootTouhouBoss", &Boss_3_Phase_2_Behav::StartShootTouhouBoss);
}

} // namespace rf
