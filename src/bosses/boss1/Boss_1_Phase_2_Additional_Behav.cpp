// Boss 1's phase-2 minion group.
#include "bosses/boss1/Boss_1_Phase_2_Additional_Behav.hpp"

#include "bosses/boss1/Boss1_Shoot_Behav.hpp"
#include "platform/sequence_helpers.hpp"
#include "state/_GameManager.hpp"

namespace rf {

// Runs the minion group as a chain of sequences and scheduled calls. StartMove shows the halves
// and moves the group; arrival at position 4 leads to the spread, then to StartShoot, and each
// shootDelay schedules the next StartShoot until StopShooting breaks the loop. The sequences only
// set startSpin, spinFlag and Right, which OnUpdate reads every frame to turn the group through
// NextSpinRate. counter holds the current position number for both StartMove and StartMoveGetHit.
float NextSpinRate(float rate, bool shooting, bool right, float target, float rest, float accel, float dt) {
    const float a = accel * dt;
    if (shooting) {
        // The test comes before the step, so the rate may pass the target by less than one step
        // for a frame: with a at 0.7 and target 100, 99.8 becomes 100.5, and the next call returns
        // 100.
        if (right) return rate < target ? rate + a : target;
        return rate > -target ? rate - a : -target;
    }
    if (right) return rate > rest ? rate - a : rest;
    return rate < -rest ? rate + a : -rest;
}

void Boss_1_Phase_2_Additional_Behav::OnStart() {
    Schedule("StartMove", gameManager ? float(gameManager->delayTime) : 0.f);
}

void Boss_1_Phase_2_Additional_Behav::StartMove() {
    for (int i = 0; i < 2; ++i)
        if (GameObject* half = gameObject()->child(i)) half->SetActive(true);
    StartSequence(moveCor(counter));
}

Sequence Boss_1_Phase_2_Additional_Behav::moveCor(int n) {
    // StartMoveGetHit lowers counter without a floor, so this check is what ends the moves once
    // the positions run out.
    if (n < 0 || n >= int(MovePosition.size())) {
        LogOnce("Boss_1_Phase_2_Additional_Behav: no MovePosition " + std::to_string(n));
        co_return;
    }
    world().Trace("minion_group_move", {{"position", n}});
    const Vec3 goal = MovePosition[size_t(n)];
    // the allowed step grows from almost nothing to one unit a frame over the move (a little more
    // in the last frame: the step is not clamped)
    co_await Tween(kMoveTime, GameClock(), Pass::EndOfFrame, [this, goal](TweenStep s) {
        GameObject* o = gameObject();
        // Each step starts from the current position. At 60 frames a second the steps add up to
        // about 60 units in two seconds, so a nearer goal is reached early and MoveTowards then
        // holds the group there.
        o->SetLocalPosition(MoveTowards(o->localPosition(), goal, s.elapsed / kMoveTime));
    });
    // Lower positions only move the group, so a broken shield does not start a second firing cycle
    // beside the running one.
    if (n == 4) StartSequence(moveChildToPos());
}

Sequence Boss_1_Phase_2_Additional_Behav::moveChildToPos() {
    co_await Tween(kMoveTime, GameClock(), Pass::EndOfFrame, [this](TweenStep s) {
        for (int i = 0; i < 2; ++i) {
            GameObject* half = gameObject()->child(i);
            if (half && i < int(EndPosition.size()))
                half->SetLocalPosition(
                    MoveTowards(half->localPosition(), EndPosition[size_t(i)], s.elapsed / kMoveTime));
        }
    });
    Schedule("StartShoot", 1.f);
}

void Boss_1_Phase_2_Additional_Behav::StartShoot() { StartSequence(shootDelay()); }

void Boss_1_Phase_2_Additional_Behav::StopShooting() {
    // Scheduled calls are cancelled separately by name: a StartShoot still pending between two
    // cycles would otherwise begin a new one.
    StopAllSequences();
    CancelScheduled("StartMove");
    CancelScheduled("StartShoot");
    spinFlag = false; // the group slows back to its resting turn
    if (bossShoot) bossShoot->StopCor();
}

Sequence Boss_1_Phase_2_Additional_Behav::shootDelay() {
    startSpin = true;
    spinFlag = true;
    const int coin = GlobalRandom().Range(0, 2);
    // If the side changes, the rate keeps its old sign and passes through zero: from -10 at 35 per
    // second squared, that takes about 0.29 seconds.
    Right = coin == 0;
    co_await WaitGame(3.0); // spin up
    if (bossShoot) bossShoot->SpinAttack();
    co_await WaitGame(double(timerShoot));
    // the cycle cuts the pattern where it is; its end report never comes
    if (bossShoot) bossShoot->StopAllSequences();
    spinFlag = false;
    // The upper bound is excluded, so the defaults 2 and 5 give a pause of 2, 3 or 4 seconds.
    const int pause = GlobalRandom().Range(minTimeShoot, maxTimeShoot);
    Schedule("StartShoot", float(pause));
}

void Boss_1_Phase_2_Additional_Behav::StartMoveGetHit() {
    counter -= 1;
    StartSequence(moveCor(counter));
}

void Boss_1_Phase_2_Additional_Behav::OnUpdate() {
    // The first cycle sets startSpin and nothing here clears it, so the group keeps turning at its
    // resting rate between cycles and after StopShooting.
    if (!startSpin) return;
    const float dt = DeltaTime();
    speedRotat = NextSpinRate(speedRotat, spinFlag, Right, float(spintSpeed), kRestRate, kSpinAccel, dt);
    gameObject()->RotateAxis(Vec3(0, 0, 1), speedRotat * dt, Space::World);
}

RF_CLASS(Boss_1_Phase_2_Additional_Behav) {
    c.Field("gameManager", &Boss_1_Phase_2_Additional_Behav::gameManager)
        .Field("bossShoot", &Boss_1_Phase_2_Additional_Behav::bossShoot)
        .Field("EndPosition", &Boss_1_Phase_2_Additional_Behav::EndPosition)
        .Field("MovePosition", &Boss_1_Phase_2_Additional_Behav::MovePosition)
        .Field("counter", &Boss_1_Phase_2_Additional_Behav::counter)
        .Field("minTimeShoot", &Boss_1_Phase_2_Additional_Behav::minTimeShoot)
        .Field("maxTimeShoot", &Boss_1_Phase_2_Additional_Behav::maxTimeShoot)
        .Field("timerShoot", &Boss_1_Phase_2_Additional_Behav::timerShoot)
        .Field("spintSpeed", &Boss_1_Phase_2_Additional_Behav::spintSpeed)
        .Field("spinFlag", &Boss_1_Phase_2_Additional_Behav::spinFlag)
        .Field("Right", &Boss_1_Phase_2_Additional_Behav::Right)
        .Field("startSpin", &Boss_1_Phase_2_Additional_Behav::startSpin)
        .Field("speedRotat", &Boss_1_Phase_2_Additional_Behav::speedRotat)
        .Field("move", &Boss_1_Phase_2_Additional_Behav::move)
        .Op("StartMove", &Boss_1_Phase_2_Additional_Behav::StartMove)
        .Op("StartShoot", &Boss_1_Phase_2_Additional_Behav::StartShoot)
        .Op("StartMoveGetHit", &Boss_1_Phase_2_Additional_Behav::StartMoveGetHit)
        .Op("StopShooting", &Boss_1_Phase_2_Additional_Behav::StopShooting)
        .Seq("moveCor", &Boss_1_Phase_2_Additional_Behav::moveCor)
        .Seq("moveChildToPos", &Boss_1_Phase_2_Additional_Behav::moveChildToPos)
        .Seq("shootDelay", &Boss_1_Phase_2_Additional_Behav::shootDelay);
}

} // namespace rf
