// Boss 1's phase-3 attack cycle: formations and the special throw attack.
#include "test_boss1_fixture.hpp"

#include "bosses/boss1/Boss1_Phase3_Additional_Behav.hpp"
#include "bosses/boss1/Boss1_Phase3_AnimTrigger.hpp"
#include "bosses/boss1/Boss1_Shoot_Behav.hpp"

#include <set>

namespace rf::boss1test {
namespace {

// Drives the attack cycle by hand in a tiny world where the animator, the gun, the attack planner
// and the animation trigger all sit on one object and refer to each other through it. A test
// builds the scene, starts an attack, steps time, then reads component fields, animator integers
// and the trace. What an attack turns out to be depends on the seeded random draw, so several
// tests go through many seeds and rebuild the world for each one.
Json Phase3Scene() {
    const Json holder = Inactive(Obj("Holder", {}, {Obj("Bullet", {{{"type", "Boss1_Bullet_1_Behav"}}})}));
    return Json::array({
        At(Obj("Pool"), 0, 0, 29),
        Obj("BossPhase3",
            {{{"type", "Animator"}, {"controller", "boss1_phase3.controller.json"}},
             {{"type", "Boss_1_Alpha_Behav"}, {"SelfAnimate", Ref("BossPhase3")}},
             {{"type", "Boss1_Shoot_Behav"},
              {"Bullet1Parent", Ref("Pool")},
              {"Bullet1", holder},
              {"Bullet1AmountToSpawn", 80},
              {"shootAmount", 20},
              {"BulletSpawnLocation", {Ref("BossPhase3/M0"), Ref("BossPhase3/M1"), Ref("BossPhase3/M2")}}},
             {{"type", "Boss1_Phase3_Additional_Behav"},
              {"shootBoss", Ref("BossPhase3")},
              {"behavBoss", Ref("BossPhase3")},
              {"spintSpeed", 35}},
             {{"type", "Boss1_Phase3_AnimTrigger"}, {"additionalBehav", Ref("BossPhase3")}}},
            {At(Obj("M0"), 3, 0, -9), At(Obj("M1"), 0, 3, -9), At(Obj("M2"), -3, 0, -9)}),
    });
}

class Boss1Phase3 : public Boss1World {
protected:
    // These point into the scene that Make loaded last, so they must not be used after ClearScene
    // until Make has fetched them again.
    Boss1_Phase3_Additional_Behav* extra = nullptr;
    Boss1_Shoot_Behav* gun = nullptr;
    Animator* anim = nullptr;
    void Make() {
        Load(Phase3Scene(), "Boss_1_Phase_3");
        extra = C<Boss1_Phase3_Additional_Behav>("BossPhase3");
        gun = C<Boss1_Shoot_Behav>("BossPhase3");
        anim = C<Animator>("BossPhase3");
        // One frame runs first so that the opening attack is already scheduled when the next line
        // cancels it.
        Frames(1);
        extra->CancelScheduled("initialAttack"); // the tests drive the cycle themselves
    }
};

TEST_F(Boss1Phase3, SpecialAttackOnlyAfterTwoFormationsThenOneTimeInThree) {
    int eligible = 0, special = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        // Seeding comes before Make, so draws made while the scene loads and starts repeat with
        // the seed too.
        GlobalRandom().Seed(seed);
        Make();
        int sinceSpecial = 0;
        for (int k = 0; k < 12; ++k) {
            // Read before the call, because initialAttack either adds one to the counter or sets
            // it back to 0.
            const int before = extra->counterBigBul;
            // With the trace emptied here, the last boss_attack event below must come from this
            // call.
            ClearTrace();
            extra->initialAttack();
            const bool wasSpecial = Events("boss_attack").back()["kind"] == "special_throw";
            if (k < 2) {
                EXPECT_FALSE(wasSpecial) << "the first two attacks are formations";
            }
            // Only draws with two formations behind them could be special, so a seed adds at most
            // 10 of its 12 attacks.
            if (before >= 2) ++eligible;
            if (wasSpecial) {
                ++special;
                EXPECT_GE(sinceSpecial, 2);
                EXPECT_EQ(extra->counterBigBul, 0);
                EXPECT_FALSE(gun->enabled()) << "the special attack stops the gun";
                sinceSpecial = 0;
            } else {
                ++sinceSpecial;
                EXPECT_EQ(extra->counterBigBul, before + 1);
                EXPECT_GE(anim->GetInteger("Phase3Formation"), 0);
                EXPECT_LT(anim->GetInteger("Phase3Formation"), 6);
            }
            // Ends what this attack started, so the next draw does not run on top of it. No frame
            // passes between draws.
            extra->StopAllSequences();
        }
        w.ClearScene();
    }
    // The tolerance accepts a share from about 0.23 to 0.43.
    EXPECT_NEAR(double(special) / eligible, 1.0 / 3, 0.1);
}

TEST_F(Boss1Phase3, TwoThrowSpecialEndsAtTheSecondCheck) {
    Make();
    extra->counterBigBul = 2;
    // draw until the special attack comes
    for (int i = 0; i < 50 && extra->counterBigBul != 0; ++i) {
        // A formation moves the counter from 2 to 3, so each retry stops it and sets 2 again. At
        // one chance in three, 50 misses in a row are about two in a billion.
        extra->StopAllSequences();
        extra->counterBigBul = 2;
        extra->initialAttack();
    }
    ASSERT_EQ(extra->counterBigBul, 0);
    RunUntil(Now() + 1.05);
    EXPECT_EQ(anim->GetInteger("Phase3Formation"), -1);
    EXPECT_FALSE(extra->spinFlag);
    ASSERT_GE(extra->AmountToShootSpecialBullet, 1);
    ASSERT_LE(extra->AmountToShootSpecialBullet, 2);
    // The draw gives 1 or 2 throws. Forcing 2 makes the first check take the repeat path and the
    // second one the ending path.
    extra->AmountToShootSpecialBullet = 2;
    auto* trig = C<Boss1_Phase3_AnimTrigger>("BossPhase3");
    trig->CheckShootAgainOrNot();
    EXPECT_EQ(extra->AmountToShootSpecialBullet, 1);
    EXPECT_EQ(anim->GetInteger("Phase3Formation"), -1) << "one throw left: the clip repeats";
    EXPECT_FALSE(extra->IsScheduled("initialAttack"));
    trig->CheckShootAgainOrNot();
    EXPECT_EQ(anim->GetInteger("Phase3Formation"), 0);
    EXPECT_TRUE(extra->IsScheduled("initialAttack"));
}

// A formation that runs two patterns reports once, when the later one ends: one cycle, one plan.
TEST_F(Boss1Phase3, DoublePatternFormationReportsOnceWhenBothEnd) {
    bool found = false;
    for (uint64_t seed = 1; seed <= 60 && !found; ++seed) {
        GlobalRandom().Seed(seed);
        Make();
        extra->StartSequence(extra->StartAttack(true));
        RunUntil(Now() + 1.05);
        int rand = 0, spin = 0;
        for (const Json& e : Events("boss_attack")) {
            rand += e["kind"] == "BulletBehavFullyRand";
            spin += e["kind"] == "BulletBehav1SameLocation" || e["kind"] == "BulletBehav22DiffLocat";
        }
        if (rand == 1 && spin == 1) {
            found = true;
            EXPECT_TRUE(extra->spinFlag);
            // Both patterns have time to end here; a report from each would make the count 2.
            RunUntil(Now() + 3);
            EXPECT_EQ(gun->patternsRunning, 0);
            EXPECT_EQ(Count("boss_attack_done"), 1);
            EXPECT_TRUE(extra->IsScheduled("initialAttack"));
        }
        w.ClearScene();
        // The trace outlives the scene, so events of a rejected seed would otherwise be counted
        // with the next one.
        ClearTrace();
    }
    EXPECT_TRUE(found) << "no seed drew the double pattern";
}

// Every formation has its pose, formation 0 too (its number is also the value of "no formation").
TEST_F(Boss1Phase3, EveryFormationShowsItsState) {
    std::set<int> shown;
    for (uint64_t seed = 1; seed <= 40 && shown.size() < 6; ++seed) {
        GlobalRandom().Seed(seed);
        Make();
        RunUntil(Now() + 3); // the entrance is over
        ASSERT_EQ(anim->CurrentState(), "Idle");
        extra->initialAttack();
        // Read at once, before a later attack can draw another number.
        const int f = extra->animationFormationRandomizer;
        Frames(2);
        if (Events("boss_attack").back()["kind"] == "formation") {
            EXPECT_EQ(anim->CurrentState(), "Formation" + std::to_string(f));
            shown.insert(f);
        }
        w.ClearScene();
        ClearTrace();
    }
    EXPECT_EQ(shown.size(), 6u);
}

// The body's "attack" is the thrower's request in this phase: the end of a pattern leaves a
// pending request alone and the gun plans no pick of its own.
TEST_F(Boss1Phase3, PatternEndLeavesTheThrowRequestPending) {
    Make();
    anim->SetInteger("attack", 1);
    gun->SpinAttack();
    // Long enough for the 20 shots: at the 0.05 s a shot that the phase 2 test counts on, they
    // take 1 s.
    RunUntil(Now() + 2);
    EXPECT_EQ(Count("boss_attack_done"), 1);
    EXPECT_EQ(anim->GetInteger("attack"), 1);
    EXPECT_FALSE(gun->IsScheduled("Delay"));
}

TEST_F(Boss1Phase3, RingTurnsOnceTheFirstAttackStarted) {
    // The shared scene has no SpinParent, so this test loads its own pair of objects instead of
    // calling Make.
    Load(
        Json::array(
            {Obj("Ring"),
             Obj("B", {{{"type", "Boss1_Phase3_Additional_Behav"}, {"SpinParent", Ref("Ring")}, {"spintSpeed", 35}}})}),
        "Boss_1_Phase_3");
    auto* e = C<Boss1_Phase3_Additional_Behav>("B");
    Frames(1);
    e->CancelScheduled("initialAttack");
    Frames(30);
    EXPECT_EQ(O("Ring")->rotation(), Quat(1, 0, 0, 0));
    e->startSpin = true;
    e->Right = true;
    // One second at 10 degrees a second gives 10 degrees. A ramp from 0 at 35 per second squared
    // would fall about 1.4 degrees short, outside the tolerance.
    Frames(60);
    // resting: straight to +10 degrees a second
    EXPECT_NEAR(O("Ring")->eulerAngles().z, 10, 0.2);
}

} // namespace
} // namespace rf::boss1test
