// Boss 2's phase 3.
#include "bosses/boss2/Boss_2_Phase_3_Behav.hpp"

#include "bosses/boss2/Boss2_Moves.hpp"
#include "bosses/boss2/Boss_2_NormalShoot.hpp"
#include "bosses/boss2/Boss_2_ParryableShot.hpp"
#include "state/_GameManager.hpp"

namespace rf {

// Two timer loops run side by side: initiateMovement sways the boss each second, and
// delayNormalShootFunc with StartNormalShoot fires weighted gun patterns. When enableToAttack is
// set, the next tick cancels both loops and runs a scatter through StartAttackParry and
// StopAttackParry, which starts both again. attacking keeps the body still in between.
Boss_2_NormalShoot* Boss_2_Phase_3_Behav::gun() const { return gameObject()->Get<Boss_2_NormalShoot>(); }

void Boss_2_Phase_3_Behav::SetBool(const char* name, bool v) {
    if (anim) anim->SetBool(name, v);
}

bool Boss_2_Phase_3_Behav::Fainted() const { return anim && anim->GetBool("fainted"); }

void Boss_2_Phase_3_Behav::OnStart() {
    anim = gameObject()->Get<Animator>();
    if (auto* launcher = gameObject()->Get<Boss_2_ParryableShot>()) {
        launcher->distance = float(parryDistance);
        // A timing of 0 or less leaves the launcher's own vanishing settings untouched; the
        // default of 3 turns off instant vanishing and hands over 3 as the delay.
        if (parryDissapearTiming > 0) {
            launcher->bulletDissapearInstant = false;
            launcher->bulletDissapearTiming = parryDissapearTiming;
        }
    }
    const float delay = gamemanager ? float(gamemanager->delayTime) : 0.f;
    ScheduleRepeating("initiateMovement", delay, 1.f);
    Schedule("initiateEnableAttack", delay + 3.f);
    // With a delayTime of 2 the sway starts at 2 s, the wait for the first pattern at 4 s, and
    // scatters are allowed from 5 s. delayNormalShoot is added on top of the 4 s.
    Schedule("delayNormalShootFunc", delay + 2.f);
}

void Boss_2_Phase_3_Behav::OnUpdate() {
    if (Fainted() || attacking) return;
    boss2::WalkStep(gameObject(), Move, kReach, DeltaTime());
}

// Reached from the start timer, from StopAttackParry and through Boss2PhaseBehav. It only books
// the next pattern, so delayNormalShoot applies whichever way it is called.
void Boss_2_Phase_3_Behav::delayNormalShootFunc() { Schedule("StartNormalShoot", float(delayNormalShoot)); }

void Boss_2_Phase_3_Behav::StartNormalShoot() {
    // The order matters: the picked index goes to the gun as its pattern number, so 0 to 2 stand
    // for the three bullet locations and 3 for complete random.
    const std::vector<int> weights{Bullet1LocationWeight, Bullet2LocationWeight, Bullet3LocationWeight,
                                   CompleteRandomWeight};
    totalWeight = Bullet1LocationWeight + Bullet2LocationWeight + Bullet3LocationWeight + CompleteRandomWeight;
    randTotalWeight = boss2::WeightedPick(weights, weights.size());
    // No pick means no pattern and no new booking from here; the gun then rests until a scatter
    // ends and StopAttackParry calls delayNormalShootFunc.
    if (randTotalWeight < 0) return;
    if (Boss_2_NormalShoot* g = gun()) g->StartAttack(false, randTotalWeight);
    world().Trace("boss_pattern", {{"index", randTotalWeight}, {"shooter", gameObject()->name()}});
}

// gun() looks the component up on each call, and a boss object without one makes this do nothing.
void Boss_2_Phase_3_Behav::StopNormalShoot() {
    if (Boss_2_NormalShoot* g = gun()) g->StopCor();
}

void Boss_2_Phase_3_Behav::initiateEnableAttack() { enableToAttack = true; }

void Boss_2_Phase_3_Behav::initiateMovement() {
    if (attacking) {
        boss2::ShowWalk(anim.get(), 0);
        return;
    }
    if (enableToAttack) {
        // the running pattern is cut, and with it its report: the scatter restarts the loop
        if (Boss_2_NormalShoot* g = gun()) g->StopAllSequences();
        attacking = true;
        boss2::ShowWalk(anim.get(), 0);
        SetBool("attack", false);
        // Has to precede the Schedule of StartAttackParry, which it would otherwise cancel too,
        // leaving attacking set with no timer to clear it.
        CancelAllScheduled(); // the walk tick and a pending StartNormalShoot
        SetBool("AttScatter", true);
        Schedule("StartAttackParry", kScatterWindUp);
        enableToAttack = false;
        world().Trace("boss_attack", {{"kind", "scatter"}, {"shooter", gameObject()->name()}});
    }
    Move = GlobalRandom().Range(0, 3);
    boss2::ShowWalk(anim.get(), Move);
}

void Boss_2_Phase_3_Behav::StartAttackParry() {
    // Range leaves out its upper end, so the + 1 makes the maximum reachable: the defaults 1 and 2
    // become Range(1, 3), which gives 1 or 2 shots.
    randomAppearParry = GlobalRandom().Range(minAppearAmountParry, maxAppearAmountParry + 1);
    // one at the ship, the others beside it, all in this frame
    if (parryShotBehav)
        for (int v = 0; v < randomAppearParry; ++v) parryShotBehav->startAttack(v);
    SetBool("AttScatter", false);
    Schedule("StopAttackParry", kScatterTime);
}

void Boss_2_Phase_3_Behav::StopAttackParry() {
    // Stands before the faint check, so the gun's loop resumes even when the sway and the next
    // scatter are not booked.
    delayNormalShootFunc();
    if (Fainted()) return;
    SetBool("attack_mortar", false);
    attacking = false;
    ScheduleRepeating("initiateMovement", 1.f, 1.f);
    // With 0.5 s of wind-up and 1.5 s of scatter, this puts at least 8 s between the starts of two
    // scatters.
    Schedule("initiateEnableAttack", 6.f);
}

void Boss_2_Phase_3_Behav::StopEverything() {
    CancelAllScheduled();
    StopAllSequences();
    if (Boss_2_ParryableShot* launcher = parryShotBehav.get()) {
        // The cancel at the top reaches only this behaviour's timers; the launcher keeps its own
        // and needs a separate call.
        launcher->CancelAllScheduled();
        // every flight ends and no shot is left hanging where its flight stopped
        launcher->StopCorForMoment();
    }
    StopNormalShoot();
}

// Methods that Schedule names by string are listed here as Ops under the same names.
RF_CLASS(Boss_2_Phase_3_Behav) {
    c.Field("gamemanager", &Boss_2_Phase_3_Behav::gamemanager)
        .Field("parryShotBehav", &Boss_2_Phase_3_Behav::parryShotBehav)
        .Field("Bullet1LocationWeight", &Boss_2_Phase_3_Behav::Bullet1LocationWeight)
        .Field("Bullet2LocationWeight", &Boss_2_Phase_3_Behav::Bullet2LocationWeight)
        .Field("Bullet3LocationWeight", &Boss_2_Phase_3_Behav::Bullet3LocationWeight)
        .Field("CompleteRandomWeight", &Boss_2_Phase_3_Behav::CompleteRandomWeight)
        .Field("delayNormalShoot", &Boss_2_Phase_3_Behav::delayNormalShoot)
        .Field("parryDissapearTiming", &Boss_2_Phase_3_Behav::parryDissapearTiming)
        .Field("minAppearAmountParry", &Boss_2_Phase_3_Behav::minAppearAmountParry)
        .Field("maxAppearAmountParry", &Boss_2_Phase_3_Behav::maxAppearAmountParry)
        .Field("parryDistance", &Boss_2_Phase_3_Behav::parryDistance)
        .Op("delayNormalShootFunc", &Boss_2_Phase_3_Behav::delayNormalShootFunc)
        .Op("StartNormalShoot", &Boss_2_Phase_3_Behav::StartNormalShoot)
        .Op("StopNormalShoot", &Boss_2_Phase_3_Behav::StopNormalShoot)
        .Op("initiateEnableAttack", &Boss_2_Phase_3_Behav::initiateEnableAttack)
        .Op("initiateMovement", &Boss_2_Phase_3_Behav::initiateMovement)
        .Op("StartAttackParry", &Boss_2_Phase_3_Behav::StartAttackParry)
        .Op("StopAttackParry", &Boss_2_Phase_3_Behav::StopAttackParry)
        .Op("StopEverything", &Boss_2_Phase_3_Behav::StopEverything);
}

} // namespace rf
