// Boss 1's phase-3 attack cycle and minions.
#include "bosses/boss1/Boss1_Phase3_Additional_Behav.hpp"

#include "bosses/boss1/Boss1_Shoot_Behav.hpp"
#include "bosses/boss1/Boss1_Throw_Behav.hpp"
#include "bosses/boss1/Boss_1_Alpha_Behav.hpp"
#include "bosses/boss1/Boss_1_Phase_2_Additional_Behav.hpp"
#include "state/_GameManager.hpp"

namespace rf {

// Runs the attacks as a cycle: initialAttack picks a formation or the special throw, StartAttack
// carries it out a second later, and DoneShooting, called when the attack has ended, clears the
// formation and plans the next initialAttack. Without that report no new attack is planned.
// Meanwhile OnUpdate turns SpinParent at a rate steered by spinFlag and Right, which the attacks
// set. StopCor ends the cycle through stopped, which both initialAttack and DoneShooting test
// before doing anything.
void Boss1_Phase3_Additional_Behav::OnStart() {
    // Without a game manager the first attack is planned with no delay.
    Schedule("initialAttack", gamemanager ? float(gamemanager->delayTime) : 0.f);
}

void Boss1_Phase3_Additional_Behav::SetFormation(int f) {
    if (behavBoss && behavBoss->SelfAnimate) behavBoss->SelfAnimate->SetInteger("Phase3Formation", f);
}

void Boss1_Phase3_Additional_Behav::RandomDirection() {
    // The upper bound is left out, so coin is 0 or 1, and 0 means Right.
    const int coin = GlobalRandom().Range(0, 2);
    Right = coin == 0;
}

void Boss1_Phase3_Additional_Behav::initialAttack() {
    if (stopped) return; // the boss is dead
    changeCecungukAnim();
    const int draw = GlobalRandom().Range(0, 3);
    // With counterBigBul at 0 or 1 the draw makes no difference; from 2 on, a draw of 0 falls
    // through to the special throw, which sets the counter back to 0.
    if (draw != 0 || counterBigBul < 2) {
        const int f = GlobalRandom().Range(0, 6);
        animationFormationRandomizer = f;
        SetFormation(f);
        // 0 is also the value of "no formation": the body's controller is told of formation 0 apart
        if (f == 0 && behavBoss && behavBoss->SelfAnimate) behavBoss->SelfAnimate->SetTrigger("Phase3Formation0");
        ++counterBigBul;
        world().Trace("boss_attack", {{"kind", "formation"}, {"formation", f}, {"shooter", gameObject()->name()}});
        StartSequence(StartAttack(true));
    } else {
        // the special attack: only after two formations, then one time in three
        if (shootBoss) shootBoss->StopCor();
        world().Trace("boss_attack", {{"kind", "special_throw"}, {"shooter", gameObject()->name()}});
        StartSequence(StartAttack(false));
        counterBigBul = 0;
    }
    // OnUpdate leaves SpinParent still until the first attack gets here.
    startSpin = true;
}

Sequence Boss1_Phase3_Additional_Behav::StartAttack(bool shootnormalbul) {
    co_await WaitGame(1.0);
    if (shootnormalbul) {
        // Draws 0 to 4: 1 gives a stream together with a spin attack, 2 the other stream alone,
        // and 0, 3 and 4 the spin attack alone.
        const int r = GlobalRandom().Range(0, 5);
        // The streams are started on the gun and belong to it, so StopAllSequences on this
        // behaviour does not end them; StopNormalShootCor goes through the gun for that.
        Boss1_Shoot_Behav* gun = shootBoss.get();
        if (r == 1) {
            // two patterns at once: a random stream and a spin attack
            if (gun) gun->StartSequence(gun->BulletBehavFullyRand(10));
            RandomDirection();
            spinFlag = true;
            if (gun) gun->SpinAttack();
        } else if (r == 2) {
            if (gun) gun->StartSequence(gun->BulletBehavFullyRand2(10));
        } else {
            if (gun) gun->SpinAttack();
        }
        // Runs after each of the three branches, so for a draw of 1 this direction replaces the
        // one drawn above.
        RandomDirection();
        spinFlag = true;
    } else {
        spinFlag = false;
        // -1 lies outside the 0 to 5 that initialAttack draws, so the body's controller can tell a
        // throw from any formation.
        SetFormation(-1);
        AmountToShootSpecialBullet = GlobalRandom().Range(1, 3); // one or two throws
    }
}

void Boss1_Phase3_Additional_Behav::DoneShooting() {
    // a pattern that ends after the boss's death plans nothing
    if (stopped) return;
    world().Trace("boss_attack_done", {{"shooter", gameObject()->name()}});
    animationFormationRandomizer = 0;
    SetFormation(0);
    // A trigger the controller has not used yet would otherwise stay set and could start formation
    // 0 during a later attack.
    if (behavBoss && behavBoss->SelfAnimate) behavBoss->SelfAnimate->ResetTrigger("Phase3Formation0");
    spinFlag = false;
    // With StartAttack's own wait of 1 s, the next shots come about 5 s after this report.
    Schedule("initialAttack", 4.f);
}

void Boss1_Phase3_Additional_Behav::changeCecungukAnim() {
    for (const Ref<Animator>& a : wormIdleController)
        if (a) a->SetBool("startmove", true);
}

Sequence Boss1_Phase3_Additional_Behav::changeCecungukAnimDead(int index) {
    // ends this behaviour's attack sequences; this one runs on the boss's health behaviour
    StopAllSequences();
    // This test comes after the stop above, so an index with no minion still ends the attack
    // sequences.
    if (index < 0 || index >= int(wormIdleController.size()) || !wormIdleController[size_t(index)]) co_return;
    // Kept as a reference across the wait below and tested again after it, in case the minion is
    // gone by then.
    ObjRef minion = wormIdleController[size_t(index)].gameObject();
    wormIdleController[size_t(index)]->SetBool("dead", true);
    // The blast is found by position, so it must remain the minion's first child.
    if (GameObject* blast = minion ? minion->child(0) : nullptr) blast->SetActive(true);
    world().Trace("minion_dead", {{"index", index}});
    // Gives the blast 0.2 s on screen, because switching the minion off hides its children too.
    co_await WaitGame(0.2);
    if (minion) minion->SetActive(false);
}

void Boss1_Phase3_Additional_Behav::Rotate() {
    RandomDirection();
    spinFlag = true;
}

void Boss1_Phase3_Additional_Behav::StopCor() {
    StopAllSequences();
    // the cycle ends here: no attack that was waiting to start, and none planned by a late report
    CancelScheduled("initialAttack");
    stopped = true;
}

// Stops only the gun and leaves the attack cycle running; StopCor does the reverse, ending the
// cycle without touching the gun.
void Boss1_Phase3_Additional_Behav::StopNormalShootCor() {
    if (shootBoss) shootBoss->StopCor();
}

void Boss1_Phase3_Additional_Behav::OnUpdate() {
    if (!startSpin || !SpinParent) return;
    const float dt = DeltaTime();
    // speedRotat carries over between frames: each new rate is worked out from the last one.
    speedRotat = NextSpinRate(speedRotat, spinFlag, Right, float(spintSpeed), kRestRate, kSpinAccel, dt);
    // The rate is in degrees per second: at 90 with a dt of 0.02, this frame turns the parent by
    // 1.8 degrees.
    SpinParent->RotateAxis(Vec3(0, 0, 1), speedRotat * dt, Space::World);
}

RF_CLASS(Boss1_Phase3_Additional_Behav) {
    // Schedule and CancelScheduled refer to initialAttack by its name as a string, so the Op below
    // must keep the same spelling.
    c.Field("shootBoss", &Boss1_Phase3_Additional_Behav::shootBoss)
        .Field("throwBoss", &Boss1_Phase3_Additional_Behav::throwBoss)
        .Field("behavBoss", &Boss1_Phase3_Additional_Behav::behavBoss)
        .Field("SpinParent", &Boss1_Phase3_Additional_Behav::SpinParent)
        .Field("spintSpeed", &Boss1_Phase3_Additional_Behav::spintSpeed)
        .Field("spinFlag", &Boss1_Phase3_Additional_Behav::spinFlag)
        .Field("animationFormationRandomizer", &Boss1_Phase3_Additional_Behav::animationFormationRandomizer)
        .Field("gamemanager", &Boss1_Phase3_Additional_Behav::gamemanager)
        .Field("wormIdleController", &Boss1_Phase3_Additional_Behav::wormIdleController)
        .Field("speedRotat", &Boss1_Phase3_Additional_Behav::speedRotat)
        .Field("Right", &Boss1_Phase3_Additional_Behav::Right)
        .Field("startSpin", &Boss1_Phase3_Additional_Behav::startSpin)
        .Field("counterBigBul", &Boss1_Phase3_Additional_Behav::counterBigBul)
        .Field("AmountToShootSpecialBullet", &Boss1_Phase3_Additional_Behav::AmountToShootSpecialBullet)
        .Op("initialAttack", &Boss1_Phase3_Additional_Behav::initialAttack)
        .Op("DoneShooting", &Boss1_Phase3_Additional_Behav::DoneShooting)
        .Op("changeCecungukAnim", &Boss1_Phase3_Additional_Behav::changeCecungukAnim)
        .Op("Rotate", &Boss1_Phase3_Additional_Behav::Rotate)
        .Op("StopCor", &Boss1_Phase3_Additional_Behav::StopCor)
        .Op("StopNormalShootCor", &Boss1_Phase3_Additional_Behav::StopNormalShootCor)
        .Seq("changeCecungukAnimDead", &Boss1_Phase3_Additional_Behav::changeCecungukAnimDead);
}

} // namespace rf
