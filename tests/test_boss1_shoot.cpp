// Boss 1's gun: the weighted pick, the bullet patterns, the special laser and the stop.
#include "test_boss1_fixture.hpp"

#include "bosses/boss1/Boss1_Bullet_1_Behav.hpp"
#include "bosses/boss1/Boss1_Shoot_Behav.hpp"

#include <algorithm>
#include <set>

namespace rf::boss1test {
namespace {

// A gun with `muzzles` muzzles 2 units apart along x (muzzle i at x = 2i), a pool of `pool`
// holders on the axis and four special lasers.
Json GunScene(int muzzles, int pool, int shootAmount) {
    // The scene lists the muzzles as roots of their own, so their world x is exactly 2i and
    // FiredMuzzles can turn a bullet's x back into a muzzle number. The names built here are what
    // the Ref entries look up, so both must change together.
    Json spots = Json::array(), ms = Json::array(), lasers = Json::array(), laserRefs = Json::array();
    for (int i = 0; i < muzzles; ++i) {
        ms.push_back(At(Obj("M" + std::to_string(i)), 2.f * float(i), 0, 30));
        spots.push_back(Ref("M" + std::to_string(i)));
    }
    // The tests reach into each laser by child index: the collider sits on the laser itself,
    // child(0) is the beam and child(0) of that is the particle system. The effect loops, so it
    // can only be found stopped because something stopped it, not because it ran out.
    for (int i = 0; i < 4; ++i) {
        lasers.push_back(Inactive(Obj("L" + std::to_string(i), {{{"type", "BoxCollider"}}},
                                      {Obj("Beam", {}, {Obj("Fx", {{{"type", "ParticleSystem"}, {"loop", true}}})})})));
        laserRefs.push_back(Ref("Lasers/L" + std::to_string(i)));
    }
    const Json holder = Inactive(Obj("Holder", {}, {Obj("Bullet", {{{"type", "Boss1_Bullet_1_Behav"}}})}));
    Json objects = Json::array({
        At(Obj("Pool"), 0, 0, 30),
        Obj("Lasers", {}, lasers),
        Obj("Gun", {{{"type", "Boss1_Shoot_Behav"},
                     {"Bullet1Parent", Ref("Pool")},
                     {"Bullet1", holder},
                     {"Bullet1AmountToSpawn", pool},
                     {"shootAmount", shootAmount},
                     {"BulletSpawnLocation", spots},
                     {"BulletSpecialLaser", laserRefs}}}),
    });
    for (auto& m : ms) objects.push_back(m);
    return objects;
}

class Boss1Gun : public Boss1World {
protected:
    // Belongs to the scene loaded last; it is stale after ClearScene until the next Make.
    Boss1_Shoot_Behav* gun = nullptr;

    void Make(int muzzles, int pool = 60, int shootAmount = 20, const std::string& scene = "Boss_1_Phase_1") {
        Load(GunScene(muzzles, pool, shootAmount), scene);
        Frames(1);
        gun = C<Boss1_Shoot_Behav>("Gun");
        if (scene == "Boss_1_Phase_1") {
            // phase 1's gun runs its own loop, begun by the entrance; the tests fire by hand
            gun->StartAttack();
            // Without this a pending pick could start a pattern in the middle of a test and spoil
            // its counts.
            gun->CancelScheduled("Delay");
        }
    }
    // Muzzles of the bullets in flight, oldest first (straight bullets keep their muzzle's x and
    // fly toward the camera, so the oldest is the lowest).
    std::vector<int> FiredMuzzles() const {
        // Pairs each active holder's bullet depth with its muzzle number, then sorts by depth.
        // Bullets from x = 0 and 6 give 0 and 3; lround absorbs float error. It holds only for
        // straight bullets, which is why callers set bulletMoveSpiral to 1 first or use a pattern
        // that flies straight. Holders already back in the pool are left out.
        std::vector<std::pair<float, int>> shots;
        for (GameObject* h : O("Pool")->children())
            if (h->activeSelf())
                shots.push_back({h->child(0)->position().z, int(std::lround(h->child(0)->position().x / 2))});
        std::sort(shots.begin(), shots.end());
        std::vector<int> out;
        for (auto& s : shots) out.push_back(s.second);
        return out;
    }
    // Counts over the whole trace, so a test that loops over seeds has to call ClearTrace between
    // rounds.
    int Started(const std::string& pattern) const {
        int n = 0;
        for (const Json& e : Events("boss_attack")) n += e["kind"] == pattern;
        return n;
    }
};

// The pick draws a whole number in [1, idle + spin) and subtracts the weights in order.
struct PickCase {
    // Weights 1 and 3 draw r from 1 to 3: r = 1 is used up by the idle weight, while 2 and 3 leave
    // 1 and 2 for the spin weight. In "attack", 2 stands for idle and 1 for spin.
    int idle, spin;
    std::set<int> values; // what "attack" can become; empty: nothing is set
};

class Boss1Pick : public Boss1World, public ::testing::WithParamInterface<PickCase> {};

TEST_P(Boss1Pick, OnlyTheWeightedKindsAreEverPicked) {
    const PickCase& c = GetParam();
    Load(Json::array(
             {Obj("Gun", {{{"type", "Animator"}, {"controller", "boss1_phase1.controller.json"}},
                          {{"type", "Boss1_Shoot_Behav"}, {"shootIdleWeight", c.idle}, {"shootSpinWeight", c.spin}}})}),
         "Boss_1_Phase_1");
    Frames(1);
    auto* gun = C<Boss1_Shoot_Behav>("Gun");
    auto* anim = C<Animator>("Gun");
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // A value that no pick produces. It is put back each round, so a Delay that sets nothing
        // can be told from one that repeats the previous pick.
        anim->SetInteger("attack", -7);
        gun->Delay();
        if (anim->GetInteger("attack") != -7) seen.insert(anim->GetInteger("attack"));
    }
    // Comparing whole sets checks both ways: each expected kind turned up in the 200 rounds and no
    // other did.
    EXPECT_EQ(seen, c.values);
    // The counter moves once per successful pick and stays at 0 when both weights are zero.
    EXPECT_EQ(gun->attCounter, c.values.empty() ? 0 : 200);
}

INSTANTIATE_TEST_SUITE_P(Boss1Weights, Boss1Pick,
                         ::testing::Values(PickCase{1, 2, {1, 2}}, // r is 1 or 2: half idle, half spin
                                           PickCase{1, 0, {2}}, PickCase{0, 3, {1}},
                                           // the sum is never drawn: with 3 and 1 the spin attack never comes
                                           PickCase{3, 1, {2}}, PickCase{1, 3, {1, 2}}, PickCase{0, 0, {}}));

TEST_F(Boss1Gun, PatternFiresItsBulletsThenReportsAfterItsLastWait) {
    Make(4);
    // The value 1 selects the straight, faster bullets, as the checks on moveSpiral and speed at
    // the end confirm.
    gun->bulletMoveSpiral = 1;
    const double t0 = Now();
    gun->StartSequence(gun->BulletBehav1SameLocation());
    EXPECT_EQ(gun->bulletsFired, 1) << "the first bullet leaves inside the start";
    // Twenty shots with 0.05 s waits leave at 0, 0.05 and so on up to 0.95 s. At 0.97 s the last
    // bullet is out but its wait still runs to 1.0 s, so no new pick may be planned yet.
    RunUntil(t0 + 0.97);
    EXPECT_EQ(gun->bulletsFired, 20);
    EXPECT_FALSE(gun->IsScheduled("Delay"));
    RunUntil(t0 + 1.0 + 2 * kFrame);
    EXPECT_TRUE(gun->IsScheduled("Delay")) << "the end report comes after the 20th wait";
    const std::vector<int> m = FiredMuzzles();
    ASSERT_EQ(m.size(), 20u);
    EXPECT_EQ(std::set<int>(m.begin(), m.end()).size(), 1u) << "one muzzle for the whole pattern";
    auto* b = O("Pool")->child(0)->child(0)->Get<Boss1_Bullet_1_Behav>();
    EXPECT_FALSE(b->moveSpiral);
    EXPECT_FLOAT_EQ(b->MovingToPlayerSpeed, 10);
}

TEST_F(Boss1Gun, IdleModeSpiralsSlowerThanSpinMode) {
    Make(4);
    // Goes through the attack entry point rather than StartSequence, because the entry point sets
    // the spiral mode. No frame is run, so the bullet must get its mode and speed as it is fired.
    gun->IdleAttack();
    auto* b = O("Pool")->child(0)->child(0)->Get<Boss1_Bullet_1_Behav>();
    EXPECT_TRUE(b->moveSpiral);
    EXPECT_FLOAT_EQ(b->MovingToPlayerSpeed, 8);
}

TEST_F(Boss1Gun, FullyRandFiresElevenFromOneMuzzleBeforeDrawingAgain) {
    bool sawChange = false;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        // Seeding before Make puts any draw during loading under the seed too, which makes each
        // round repeatable.
        GlobalRandom().Seed(seed);
        // 44 bullets make four runs of eleven, and the pool of 60 is large enough that no shot is
        // skipped and shifts the runs.
        Make(4, 60, 44);
        const double t0 = Now();
        gun->StartSequence(gun->BulletBehavFullyRand(10));
        RunUntil(t0 + 2.3);
        const std::vector<int> m = FiredMuzzles();
        ASSERT_EQ(m.size(), 44u);
        for (size_t i = 0; i < m.size(); ++i) {
            // Only at indices 11, 22 and 33 may the muzzle differ from the one before. A new draw
            // may land on the same muzzle, so a change there is recorded over all seeds and not
            // demanded each time.
            if (i % 11 != 0) EXPECT_EQ(m[i], m[i - 1]) << "seed " << seed << " bullet " << i;
            else if (i > 0 && m[i] != m[i - 1]) sawChange = true;
        }
        w.ClearScene();
    }
    EXPECT_TRUE(sawChange) << "a new muzzle is drawn after the 11th";
}

// Two muzzles alternate, first muzzle first; the upper pair needs four muzzles.
TEST_F(Boss1Gun, DiffLocatAlternatesAPairAndNeedsFourMuzzlesForTheUpperOne) {
    for (int muzzles : {3, 4}) {
        std::set<std::vector<int>> seen;
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            GlobalRandom().Seed(seed);
            // Six shots show three full alternations, enough to tell which muzzle of the pair
            // begins.
            Make(muzzles, 60, 6);
            gun->bulletMoveSpiral = 1;
            gun->StartSequence(gun->BulletBehav22DiffLocat());
            RunUntil(Now() + 0.4);
            seen.insert(FiredMuzzles());
            w.ClearScene();
        }
        // With three muzzles the pair 2 and 3 is incomplete, so only 0 and 1 may appear. With
        // four, the twelve seeds must between them produce both pairs and nothing else.
        std::set<std::vector<int>> expected = {{0, 1, 0, 1, 0, 1}};
        if (muzzles == 4) expected.insert({2, 3, 2, 3, 2, 3});
        EXPECT_EQ(seen, expected) << muzzles << " muzzles";
    }
}

TEST_F(Boss1Gun, NoLaserBeforeFourSpinAttacksHaveFiredBullets) {
    int lasersAfter = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        GlobalRandom().Seed(seed);
        Make(4);
        // No time passes between the calls, so the patterns overlap: a running spin pattern does
        // not hold back the next one, unlike the idle attack.
        for (int i = 0; i < 4; ++i) gun->SpinAttack();
        EXPECT_EQ(Started("BulletBehavSpecialLaser"), 0) << "seed " << seed;
        EXPECT_EQ(gun->attCounterLazor, 4);
        // The counter has reached 4, so each of these ten calls may draw the laser. Over 40 seeds
        // that is 400 chances, about 80 lasers at one in five, and the bounds 40 and 130 leave
        // wide room around that.
        for (int i = 0; i < 10; ++i) gun->SpinAttack();
        lasersAfter += Started("BulletBehavSpecialLaser");
        // a laser leaves the counter alone: every other spin attack counts
        EXPECT_EQ(gun->attCounterLazor, 14 - Started("BulletBehavSpecialLaser"));
        w.ClearScene();
        // Keeps this seed's lasers out of the next seed's counts.
        ClearTrace();
    }
    EXPECT_GT(lasersAfter, 40) << "about one spin attack in five fires the laser once allowed";
    EXPECT_LT(lasersAfter, 130);
}

TEST_F(Boss1Gun, SecondIdleEventDuringTheIdlePatternStartsNothing) {
    Make(4);
    gun->IdleAttack();
    gun->IdleAttack();
    // The idle attack draws one of two patterns, so the test adds both counts instead of relying
    // on the draw.
    const int started = Started("BulletBehav1SameLocation") + Started("BulletBehav22DiffLocat");
    EXPECT_EQ(started, 1);
    // The pattern lasts about 1 s; once it has ended attackIdle is true again and the next idle
    // event is accepted.
    RunUntil(Now() + 1.1);
    EXPECT_TRUE(gun->attackIdle);
    gun->IdleAttack();
    EXPECT_EQ(Started("BulletBehav1SameLocation") + Started("BulletBehav22DiffLocat"), 2);
}

TEST_F(Boss1Gun, EmptyPoolFiresNothingButThePatternKeepsItsTime) {
    Make(4, 5, 20);
    gun->bulletMoveSpiral = 1;
    const double t0 = Now();
    gun->StartSequence(gun->BulletBehav1SameLocation());
    RunUntil(t0 + 1.0 + 2 * kFrame);
    // bulletsFired counts bullets that really left, not turns taken: the other 15 turns find no
    // free holder but still wait.
    EXPECT_EQ(gun->bulletsFired, 5);
    EXPECT_TRUE(gun->IsScheduled("Delay"));
}

// A bullet the ship absorbs is switched off inside a holder that stays on; the holder must
// still come back to the pool.
TEST_F(Boss1Gun, AbsorbedBulletGivesItsHolderBack) {
    // With one holder and one shot per pattern, a second shot is possible only if that holder was
    // returned.
    Make(4, 1, 1);
    gun->bulletMoveSpiral = 1;
    gun->StartSequence(gun->BulletBehav1SameLocation());
    GameObject* holder = O("Pool")->child(0);
    ASSERT_TRUE(holder->activeSelf());
    Frames(2);
    holder->child(0)->SetActive(false); // what the ship's contact does
    // Checked without running a frame: the holder must switch off and return to its local origin
    // during the SetActive call itself.
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_EQ(holder->localPosition(), Vec3(0));
    // The absorbed bullet's own switch is still off, and turning the holder on would not show it.
    holder->child(0)->SetActive(true);
    gun->StartSequence(gun->BulletBehav1SameLocation());
    EXPECT_EQ(gun->bulletsFired, 2) << "the holder was free again";
}

// The phase-1 special laser: 0.8 s warning, beam harmless for 3 s, hurting for 5.2 s, fading 0.8 s.
TEST_F(Boss1Gun, Phase1LaserWarnsShowsHurtsAndFades) {
    for (int round = 0; round < 2; ++round) {
        // The second round reuses the scene, so it also checks that the first firing left the
        // lasers fit to fire again.
        if (round == 0) Make(4);
        const double t0 = Now();
        gun->StartSequence(gun->BulletBehavSpecialLaser());
        std::vector<GameObject*> pair;
        // Collected in index order, so the pair is either L0, L1 or L2, L3 with the lower number
        // first.
        for (int i = 0; i < 4; ++i)
            if (O("Lasers/L" + std::to_string(i))->activeSelf()) pair.push_back(O("Lasers/L" + std::to_string(i)));
        ASSERT_EQ(pair.size(), 2u);
        const bool upper = pair[0]->name() == "L2";
        EXPECT_EQ(pair[1]->name(), upper ? "L3" : "L1");
        // First value: beam visible; second: collider able to hurt.
        auto state = [&](GameObject* l) {
            return std::make_pair(l->child(0)->activeSelf(), l->Get<BoxCollider>()->enabled());
        };
        // The scene loads with the colliders on. The first round clears them by hand; the second
        // gets no help and relies on the laser having switched them off itself.
        if (round == 0)
            for (int i = 0; i < 4; ++i) O("Lasers/L" + std::to_string(i))->Get<BoxCollider>()->SetEnabled(false);
        // The stages end at 0.8, 3.8, 9.0 and 9.8 s after the start. Each is sampled 0.05 s before
        // or after the change, so a shift of a stage by more than that fails.
        RunUntil(t0 + 0.75);
        EXPECT_EQ(state(pair[0]), std::make_pair(false, false)) << "round " << round << ": the warning shows no beam";
        RunUntil(t0 + 0.85);
        EXPECT_EQ(state(pair[0]), std::make_pair(true, false));
        RunUntil(t0 + 3.75);
        EXPECT_EQ(state(pair[1]), std::make_pair(true, false));
        RunUntil(t0 + 3.85);
        EXPECT_EQ(state(pair[1]), std::make_pair(true, true));
        RunUntil(t0 + 8.95);
        EXPECT_TRUE(pair[0]->child(0)->child(0)->Get<ParticleSystem>()->isPlaying());
        RunUntil(t0 + 9.05);
        // The fade has begun: the collider goes off first while the beam object stays on, and the
        // particle system no longer plays.
        EXPECT_EQ(state(pair[0]), std::make_pair(true, false));
        EXPECT_FALSE(pair[0]->child(0)->child(0)->Get<ParticleSystem>()->isPlaying());
        EXPECT_TRUE(pair[0]->activeSelf());
        RunUntil(t0 + 9.85);
        EXPECT_FALSE(pair[0]->activeSelf());
        EXPECT_FALSE(pair[1]->activeSelf());
        EXPECT_TRUE(gun->IsScheduled("Delay"));
    }
}

// StopCor: beams off everywhere; only phase 1 switches the lasers' colliders off.
class Boss1Stop : public Boss1Gun, public ::testing::WithParamInterface<const char*> {};

TEST_P(Boss1Stop, EndsPatternsBeamsOffCollidersByPhase) {
    const std::string scene = GetParam();
    Make(4, 60, 20, scene);
    // Everything is switched on by hand, on all four lasers, so whatever is found off below was
    // switched off by StopCor.
    for (int i = 0; i < 4; ++i) {
        GameObject* l = O("Lasers/L" + std::to_string(i));
        l->SetActive(true);
        l->Get<BoxCollider>()->SetEnabled(true);
    }
    gun->bulletMoveSpiral = 1;
    gun->StartSequence(gun->BulletBehav1SameLocation());
    // Leaves a pick pending beside the running pattern; the 0.6 s run below goes past its due
    // time.
    gun->Schedule("Delay", 0.5f);
    gun->StopCor();
    const int fired = gun->bulletsFired;
    RunUntil(Now() + 0.6);
    EXPECT_EQ(gun->bulletsFired, fired) << "the pattern has stopped";
    EXPECT_FALSE(gun->enabled());
    for (int i = 0; i < 4; ++i) {
        GameObject* l = O("Lasers/L" + std::to_string(i));
        EXPECT_FALSE(l->child(0)->activeSelf());
        EXPECT_EQ(l->Get<BoxCollider>()->enabled(), scene != "Boss_1_Phase_1") << scene;
    }
    int picks = 0;
    // The pattern started above is traced under the same event, so only kinds beginning with
    // "pick_" count.
    for (const Json& e : Events("boss_attack")) picks += e["kind"].get<std::string>().rfind("pick_", 0) == 0;
    EXPECT_EQ(picks, 0) << "a stopped gun picks no more";
}

INSTANTIATE_TEST_SUITE_P(Boss1Phases, Boss1Stop,
                         ::testing::Values("Boss_1_Phase_1", "Boss_1_Phase_2", "Boss_1_Phase_3"));

} // namespace
} // namespace rf::boss1test
