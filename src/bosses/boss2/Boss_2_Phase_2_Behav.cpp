// Boss 2's phase 2.
#include "bosses/boss2/Boss_2_Phase_2_Behav.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss2/Boss2_Moves.hpp"
#include "bosses/boss2/Boss_2_ParryableShot.hpp"
#include "state/_GameManager.hpp"

namespace rf {

// Runs the phase as chains of named timers around the attacking and EnableToAttack flags. The
// one-second tick in initiateMovement draws a walk until EnableToAttack is set, then drops the
// timers and starts either a pattern (AttackTouhou to StopAttackTouhou) or a mortar
// (StartAttackParry to StopAttackParry). Both chains end in ResumeWalking, which restarts the
// tick. A faint breaks in through GotAttackedParryFaint, drops whatever was pending and rejoins
// the loop through StopAttackParry.
void Boss_2_Phase_2_Behav::SetBool(const char* name, bool v) {
    if (anim) anim->SetBool(name, v);
}

bool Boss_2_Phase_2_Behav::Fainted() const { return anim && anim->GetBool("fainted"); }

void Boss_2_Phase_2_Behav::OnStart() {
    Schedule("playaudiocome", 0.f);
    anim = gameObject()->Get<Animator>();
    const float delay = gamemanager ? float(gamemanager->delayTime) : 0.f;
    // With a delayTime of 2 the walk tick starts at 2 s and attacks are allowed from 5 s; the
    // attack itself waits for the next tick that sees the flag. Without a gamemanager the delay is
    // 0.
    ScheduleRepeating("initiateMovement", delay, 1.f);
    Schedule("initiateEnableAttack", delay + 3.f);
}

void Boss_2_Phase_2_Behav::OnUpdate() {
    // Move keeps its last draw during an attack or a faint, so this test is what holds the body
    // still.
    if (Fainted() || attacking) return;
    boss2::WalkStep(gameObject(), Move, kReach, DeltaTime());
}

void Boss_2_Phase_2_Behav::playaudiocome() {
    GameObject* parent = gameObject()->parent();
    if (auto* audio = parent ? parent->Get<Boss1_Audio>() : nullptr) audio->PlayOnce(0);
}

void Boss_2_Phase_2_Behav::initiateEnableAttack() { EnableToAttack = true; }

void Boss_2_Phase_2_Behav::initiateMovement() {
    if (attacking) {
        boss2::ShowWalk(anim.get(), 0);
        return;
    }
    if (EnableToAttack) {
        // the first attack after a mortar is a pattern; a mortar comes at the latest after three
        int c = 0;
        // The upper bound is excluded: counter 0 draws 1 or 2, which rules out the mortar's 0;
        // counter 1 or 2 draws 0 to 2, so either can come; counter 3 takes neither branch and
        // leaves c at 0, a forced mortar.
        if (counter == 0) c = GlobalRandom().Range(1, 3);
        else if (counter <= 2) c = GlobalRandom().Range(0, 3);
        attacking = true;
        boss2::ShowWalk(anim.get(), 0);
        // Must stay ahead of the Schedule calls below, or it would cancel the wind-up it is meant
        // to make room for and the attack would never begin.
        CancelAllScheduled(); // the walk tick stops until the attack ends
        EnableToAttack = false;
        if (c != 0) {
            SetBool("attack", true);
            Schedule("AttackTouhou", kWindUp);
            ++counter;
        } else {
            SetBool("attack", false);
            SetBool("attack_mortar", true);
            Schedule("StartAttackParry", kMortarWindUp);
            counter = 0;
        }
        world().Trace("boss_attack", {{"kind", c != 0 ? "pattern" : "mortar"}, {"shooter", gameObject()->name()}});
    }
    Move = GlobalRandom().Range(0, 3);
    boss2::ShowWalk(anim.get(), Move);
}

void Boss_2_Phase_2_Behav::AttackTouhou() {
    sumWeight = 0;
    for (size_t i = 0; i < touhouAttackOBJ.size() && i < touhouAttackWeight.size(); ++i)
        sumWeight += touhouAttackWeight[i];
    varAttTouhou = boss2::WeightedPick(touhouAttackWeight, touhouAttackOBJ.size());
    // A negative pick starts no pattern, but the stop timer and the throws below still run, so the
    // boss gets back to walking either way.
    if (varAttTouhou >= 0) {
        boss2::StartPattern(touhouAttackOBJ[size_t(varAttTouhou)].get());
        world().Trace("boss_pattern", {{"index", varAttTouhou}, {"shooter", gameObject()->name()}});
    }
    // The default limits 5 and 9 give a pattern of 5, 6, 7 or 8 whole seconds.
    Schedule("StopAttackTouhou", float(GlobalRandom().Range(minTouhouTimer, maxTouhouTimer)));
    StartSequence(AttackParryWithAttackTohou());
}

Sequence Boss_2_Phase_2_Behav::AttackParryWithAttackTohou() {
    // each chance is drawn before its wait; the end of the pattern does not cut the late ones
    for (int i = 0; i < loopAmountForParry; ++i) {
        // Against the default weight of 5, draws 0 to 5 throw and 6 to 9 do not, six values of
        // ten. A weight of 9 throws on each pass, a negative one on none.
        const int chance = GlobalRandom().Range(0, 10) - weightForParry;
        // The defaults put the three possible throws at 2.5, 5 and 7.5 s, so the last one comes
        // after the end of a 5 s pattern.
        co_await WaitGame(delayForParry);
        if (chance <= 0 && parryShotBehav) parryShotBehav->startAttack(0);
    }
}

// Shared end of pattern, mortar and faint. attacking has to be cleared, or the new ticks would
// only show the standing pose. enableAfter is the least time before the next attack; with 0 the
// first tick, one second from now, may already attack.
void Boss_2_Phase_2_Behav::ResumeWalking(float enableAfter) {
    attacking = false;
    ScheduleRepeating("initiateMovement", 1.f, 1.f);
    Schedule("initiateEnableAttack", enableAfter);
}

void Boss_2_Phase_2_Behav::StopAttackTouhou() {
    boss2::StopPatterns(touhouAttackOBJ);
    SetBool("attack", false);
    ResumeWalking(float(GlobalRandom().Range(0, 3)));
}

void Boss_2_Phase_2_Behav::StartAttackParry() {
    if (parryShotBehav) {
        // Ends earlier flights before the new throw; in the other order the mortar's own shot
        // would be ended as well.
        parryShotBehav->StopCorForMoment();
        parryShotBehav->startAttack(0);
    }
    SetBool("attack_mortar", false);
    Schedule("StopAttackParry", kMortarTime);
}

// Ends a mortar and also a faint. While "fainted" is set it returns without restarting the tick,
// so GotAttackedParryFaintDone clears that flag before scheduling this.
void Boss_2_Phase_2_Behav::StopAttackParry() {
    if (Fainted()) return;
    SetBool("attack_mortar", false);
    ResumeWalking(6.f);
}

void Boss_2_Phase_2_Behav::GotAttackedParryFaint() {
    SetBool("attack_mortar", false);
    SetBool("fainted", true);
    // Comes before the Schedule below because it cancels every timer of this behaviour. It also
    // clears attacking, which leaves the "fainted" flag set above as the only thing that keeps
    // OnUpdate from walking.
    StopGetParry();
    Schedule("GotAttackedParryFaintDone", kFaintTime);
    world().Trace("boss_fainted", {{"shooter", gameObject()->name()}});
}

void Boss_2_Phase_2_Behav::StopGetParry() {
    SetBool("attack", false);
    attacking = false;
    CancelAllScheduled();
    StopAllSequences();
}

void Boss_2_Phase_2_Behav::GotAttackedParryFaintDone() {
    SetBool("fainted", false);
    // Counted from the returned shot: 3 s faint, 2 s here, then the 6 s passed to ResumeWalking,
    // so the next attack is allowed after about 11 s.
    Schedule("StopAttackParry", kAfterFaint);
    // a pattern running at the faint goes on until here
    boss2::StopPatterns(touhouAttackOBJ);
    world().Trace("boss_faint_over", {{"shooter", gameObject()->name()}});
}

// Called by Boss_2_Stats when the phase's health runs out. It leaves the animator flags as they
// are; EndPhase clears those afterwards.
void Boss_2_Phase_2_Behav::StopEverything() {
    CancelAllScheduled();
    StopAllSequences();
    boss2::StopPatterns(touhouAttackOBJ);
    if (parryShotBehav) parryShotBehav->SetEnabled(false);
    SetEnabled(false);
}

// The method names given to Schedule as strings appear here as Ops with the same spelling; keep
// both in step when renaming.
RF_CLASS(Boss_2_Phase_2_Behav) {
    c.Field("gamemanager", &Boss_2_Phase_2_Behav::gamemanager)
        .Field("parryShotBehav", &Boss_2_Phase_2_Behav::parryShotBehav)
        .Field("Move", &Boss_2_Phase_2_Behav::Move)
        .Field("touhouAttackOBJ", &Boss_2_Phase_2_Behav::touhouAttackOBJ)
        .Field("touhouAttackWeight", &Boss_2_Phase_2_Behav::touhouAttackWeight)
        .Field("minTouhouTimer", &Boss_2_Phase_2_Behav::minTouhouTimer)
        .Field("maxTouhouTimer", &Boss_2_Phase_2_Behav::maxTouhouTimer)
        .Field("loopAmountForParry", &Boss_2_Phase_2_Behav::loopAmountForParry)
        .Field("weightForParry", &Boss_2_Phase_2_Behav::weightForParry)
        .Field("delayForParry", &Boss_2_Phase_2_Behav::delayForParry)
        .Field("counter", &Boss_2_Phase_2_Behav::counter)
        .Op("playaudiocome", &Boss_2_Phase_2_Behav::playaudiocome)
        .Op("initiateEnableAttack", &Boss_2_Phase_2_Behav::initiateEnableAttack)
        .Op("initiateMovement", &Boss_2_Phase_2_Behav::initiateMovement)
        .Op("AttackTouhou", &Boss_2_Phase_2_Behav::AttackTouhou)
        .Op("StopAttackTouhou", &Boss_2_Phase_2_Behav::StopAttackTouhou)
        .Op("StartAttackParry", &Boss_2_Phase_2_Behav::StartAttackParry)
        .Op("StopAttackParry", &Boss_2_Phase_2_Behav::StopAttackParry)
        .Op("GotAttackedParryFaint", &Boss_2_Phase_2_Behav::GotAttackedParryFaint)
        .Op("StopGetParry", &Boss_2_Phase_2_Behav::StopGetParry)
        .Op("GotAttackedParryFaintDone", &Boss_2_Phase_2_Behav::GotAttackedParryFaintDone)
        .Op("StopEverything", &Boss_2_Phase_2_Behav::StopEverything)
        .Seq("AttackParryWithAttackTohou", &Boss_2_Phase_2_Behav::AttackParryWithAttackTohou);
}

} // namespace rf
