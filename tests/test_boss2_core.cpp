// Boss 2's health, hit volumes and the end of its phases; its gun, laser and plain bullets.
#include "test_boss2_fixture.hpp"

#include "bosses/boss2/Boss2PhaseBehav.hpp"
#include "bosses/boss2/Boss_2_Bullet_1_Script.hpp"
#include "bosses/boss2/Boss_2_DamageDetector.hpp"
#include "bosses/boss2/Boss_2_NormalShoot.hpp"
#include "bosses/boss2/Boss_2_Stats.hpp"
#include "stage/RoadParentScript.hpp"

#include <set>

namespace rf::boss2test {
namespace {

// Stands in for the phase behaviour of a boss-2 scene: counts what the boss asks of it.
class Boss2TestPhase : public Behaviour, public Boss2PhaseBehav {
public:
    // Each counter grows by one per call and nothing resets it within a scene, so a test can
    // compare it with an exact number of calls, zero included.
    int stopped = 0, fainted = 0, patternEnds = 0;
    void StopEverything() override { ++stopped; }
    void GotAttackedParryFaint() override { ++fainted; }
    void delayNormalShootFunc() override { ++patternEnds; }
};
RF_CLASS(Boss2TestPhase) {}

// Passed as `extra` to BossScene, which appends it after the boss's own components; this leaves
// the indices of those components as they were.
Json TestPhase() { return Json::array({{{"type", "Boss2TestPhase"}}}); }

// The boss with the stand-in phase wired as all three phase behaviours, and a shot to hit with.
Json HitScene(float health = 300) {
    // The references are patched in by position: child 0 of "Boss2" is "Boss", and component 1
    // there is Boss_2_Stats, after the Animator. Reordering either list in BossScene would put the
    // three fields on the wrong component. They refer to "Boss2/Boss" because the counting
    // component sits on that same object.
    Json scene = BossScene({}, TestPhase(), health);
    for (Json& o : scene)
        if (o["name"] == "Boss2")
            for (const char* f : {"bossBehav", "bossBehav2", "bossBehav3"})
                o["children"][0]["components"][1][f] = Ref("Boss2/Boss");
    // The shot has no collider, so it makes no contact of its own; every hit from it comes through
    // Hit().
    scene.push_back(At(Obj("Shot", {{{"type", "BulletBehav"}, {"bulletNormal", false}}}), 0, 0, -40));
    return scene;
}

class Boss2Core : public Boss2World {
protected:
    Boss_2_Stats* Stats() const { return C<Boss_2_Stats>("Boss2/Boss"); }
    Boss2TestPhase* Phase() const { return C<Boss2TestPhase>("Boss2/Boss"); }
    Boss_2_NormalShoot* Gun() const { return C<Boss_2_NormalShoot>("Boss2/Boss"); }
    float Fill() const { return C<Image>("Bar")->fillAmount(); }
    // One contact of the shot, with this tag, on the volume `volume` ("Body" or "Armour").
    void Hit(const std::string& volume, const std::string& tag) {
        // A contact may hide the shot or change its tag, so both are set afresh before each one.
        // The detector's handler is called directly, without a physics step, and its effects can
        // be read as soon as Hit() returns.
        GameObject* shot = O("Shot");
        shot->SetTag(tag);
        shot->SetActive(true);
        C<Boss_2_DamageDetector>("Boss2/Boss/" + volume)->OnContactEnter(shot);
    }
};

struct HitCase {
    const char* tag;
    const char* volume;
    // Added to the damage of a contact. A plain bullet deals cpd + baseDamage but at least 1
    // point: 3 + 5 gives 8, and -4 + 0 gives 1. A returned shot deals 14 + cpd, so 3 gives 17
    // whatever baseDamage is.
    float cpd;
    int baseDamage;
    float points; // taken from the bar, in points of health 300
    bool used;    // the detector takes the shot out of play
};

class Boss2Hits : public Boss2Core, public ::testing::WithParamInterface<HitCase> {};

TEST_P(Boss2Hits, EachContactDealsItsRowOfTheTable) {
    const HitCase& c = GetParam();
    Load(HitScene(), PhaseScene(0));
    Frames(1);
    StaticVal::cpd = c.cpd;
    C<Boss_2_DamageDetector>("Boss2/Boss/" + std::string(c.volume))->baseDamage = c.baseDamage;
    // Two contacts show that damage adds up and that a used shot works again once reactivated. For
    // a row of 8 points the bar reads 1 - 8/300 = 0.9733 after the first and 1 - 16/300 = 0.9467
    // after the second.
    for (int i = 1; i <= 2; ++i) {
        Hit(c.volume, c.tag);
        EXPECT_EQ(!O("Shot")->activeSelf(), c.used);
        EXPECT_NEAR(Fill(), 1.f - float(i) * c.points / 300.f, 1e-5f);
    }
    const bool returned = std::string(c.tag) == "PlayerBulletSuccessParry";
    if (returned) {
        EXPECT_EQ(O("Shot")->tag(), "Bullet_Boss_Special_1") << "the shot is the boss's again";
    }
    // The hull starts with an unnamed material, so an empty name after the hits means the flash
    // never ran, as on armour. A hit that costs points swaps in "hit" at once, and within 0.25 s
    // "plain" is back.
    const bool flashed = c.points > 0;
    EXPECT_EQ(C<MeshRenderer>("Boss2/Boss/Hull")->material.name, flashed ? "hit" : "");
    RunUntil(Now() + 0.25);
    EXPECT_EQ(C<MeshRenderer>("Boss2/Boss/Hull")->material.name, flashed ? "plain" : "");
    EXPECT_EQ(Phase()->fainted, 0) << "only phase 2 faints";
}

INSTANTIATE_TEST_SUITE_P(
    Boss2Table, Boss2Hits,
    ::testing::Values(HitCase{"BulletNormal", "Body", 0, 0, 1, true}, HitCase{"BulletNormal", "Body", 3, 5, 8, true},
                      HitCase{"BulletNormal", "Body", -4, 0, 1, true}, // nothing to deal still takes a point
                      HitCase{"PlayerBulletSuccessParry", "Body", 0, 0, 14, true},
                      HitCase{"PlayerBulletSuccessParry", "Body", 3, 5, 17, true}, // no base damage for a return
                      HitCase{"BulletNormal", "Armour", 3, 5, 0, true},
                      HitCase{"PlayerBulletSuccessParry", "Armour", 3, 0, 0, true},
                      HitCase{"Bullet_Boss_1", "Body", 0, 0, 0, false},
                      HitCase{"Bullet_Boss_Special_1", "Body", 0, 0, 0, false}));

TEST_F(Boss2Core, DisabledVolumeIgnoresEveryContact) {
    Load(HitScene(), PhaseScene(0));
    Frames(1);
    // Because Hit() calls the handler directly, the detector itself has to check that it is
    // enabled; no physics layer filters the contact first.
    C<Boss_2_DamageDetector>("Boss2/Boss/Body")->SetEnabled(false);
    for (const char* tag : {"BulletNormal", "PlayerBulletSuccessParry"}) {
        Hit("Body", tag);
        EXPECT_TRUE(O("Shot")->activeSelf()) << tag;
    }
    EXPECT_FLOAT_EQ(Fill(), 1.f);
}

// Phase 2 faints under a returned shot while the boss lives; not under the shot that ends it, nor
// on armour.
struct FaintCase {
    // The bar's fill before the hit. A returned shot takes 14 points of 300 with cpd 0, so 14/300
    // is just used up, while 0.00005 more leaves a remainder that still counts as dead.
    float fill;
    const char* volume;
    int faints;
};

class Boss2Faint : public Boss2Core, public ::testing::WithParamInterface<FaintCase> {};

TEST_P(Boss2Faint, ReturnedShotFaintsOnlyALivingBoss) {
    const FaintCase& c = GetParam();
    Load(HitScene(), PhaseScene(1));
    Frames(1);
    C<Image>("Bar")->SetFillAmount(c.fill);
    Hit(c.volume, "PlayerBulletSuccessParry");
    EXPECT_EQ(Phase()->fainted, c.faints);
    // DoSpawnTunnel stays true while the boss lives and is cleared by its death, so it tells here
    // whether the phase should have been stopped: no stop for a survivor, exactly one for a dead
    // boss.
    EXPECT_EQ(Phase()->stopped, Stats()->DoSpawnTunnel ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Boss2Table, Boss2Faint,
                         ::testing::Values(FaintCase{1.f, "Body", 1},
                                           FaintCase{14.f / 300, "Body", 0},            // the bar empties
                                           FaintCase{14.f / 300 + 0.00005f, "Body", 0}, // a sliver below the mark
                                           FaintCase{1.f, "Armour", 0}));

// The end of each phase, reached by one lethal hit.
class Boss2PhaseEnd : public Boss2Core, public ::testing::WithParamInterface<int> {};

TEST_P(Boss2PhaseEnd, LethalHitEndsThePhaseItsWay) {
    const int phase = GetParam();
    Load(HitScene(), PhaseScene(phase));
    Frames(1);
    // 0.002 of 300 points is 0.6, less than the single point that the weakest bullet takes, so one
    // plain hit is lethal.
    C<Image>("Bar")->SetFillAmount(0.002f);
    Hit("Body", "BulletNormal");
    EXPECT_TRUE(C<Animator>("Boss2/Boss")->GetBool("dead"));
    EXPECT_EQ(Phase()->stopped, 1);
    EXPECT_FALSE(Stats()->DoSpawnTunnel);
    EXPECT_EQ(Count("score_submitted"), 1);
    EXPECT_FALSE(O("Bullets")->activeSelf()) << "the bullets go with the boss";
    // No frame has run since the hit, so these checks see only what the death does within the
    // contact itself. In phase 1 that already includes showing the blast and hiding the hull; in
    // the later phases the hull is still there.
    EXPECT_EQ(O("Boss2/Boss/Blast")->activeSelf(), phase == 0) << "phase 1 blows up at once";
    EXPECT_EQ(O("Boss2/Boss/Hull")->activeSelf(), phase != 0);
    auto* road = C<RoadParentScript>("Road");
    EXPECT_EQ(road->SpawnTunnel && road->StartTunnel, phase < 2);
    // more hits on the wreck lower nothing further and end nothing again
    Hit("Body", "BulletNormal");
    EXPECT_EQ(Count("score_submitted"), 1);
    EXPECT_EQ(Phase()->stopped, 1);
    if (phase < 2) {
        Frames(2);
        EXPECT_EQ(Count("scene_load_started"), 1) << "the next phase loads behind the tunnel";
        return;
    }
    // phase 3: slow motion 2 s after the death, normal speed again before the result panel
    const double dead = Now();
    RunUntil(dead + 1.95);
    EXPECT_FLOAT_EQ(w.time().timeScale, 1.f);
    // The slow motion begins on a frame boundary, so two frames of slack follow the 2 s mark; the
    // check at 1.95 s shows that it does not begin early.
    RunUntil(dead + 2.0 + 2 * kFrame);
    EXPECT_FLOAT_EQ(w.time().timeScale, 0.2f);
    EXPECT_FLOAT_EQ(C<AudioSource>("Boss2")->pitch, 0.2f);
    while (Count("boss_level_finish") == 0 && Now() < dead + 6) Frames(1);
    // The loop above gives up 6 s after the death, so a missing event fails here instead of
    // hanging the test or indexing an empty list.
    ASSERT_EQ(Count("boss_level_finish"), 1);
    const Json finish = Events("boss_level_finish")[0];
    EXPECT_NEAR(finish["t"].get<double>() - dead, 3.5, 3 * kFrame);
    // Time scale and pitch are read from the event, not from the world, which proves they were
    // already back to 1 when it was recorded.
    EXPECT_EQ(finish["timeScale"], 1.0);
    EXPECT_EQ(finish["pitch"], 1.0);
    EXPECT_EQ(Count("scene_load_started"), 0) << "no tunnel after the last phase";
}

INSTANTIATE_TEST_SUITE_P(Boss2Phases, Boss2PhaseEnd, ::testing::Values(0, 1, 2));

// Two of the ship's bullets reach the body in the same physics step, and both cross the mark.
TEST_F(Boss2Core, TwoLethalHitsInOneStepEndThePhaseOnce) {
    Json scene = HitScene();
    // Both copies sit inside the 4-unit body box around z 30 (x from -2 to 2), clear of the armour
    // 8 units up. They stay inactive until the bar is lowered, and then touch the body together.
    Json bullet = Tagged(Obj("B", {{{"type", "SphereCollider"}, {"layer", "PlayerBullet"}, {"radius", 0.3}},
                                   {{"type", "BulletBehav"}, {"bulletNormal", false}}}),
                         "BulletNormal");
    scene.push_back(At(Inactive(bullet), 1, 0, 30));
    scene.push_back(At(Inactive(bullet), -1, 0, 30));
    Load(scene, PhaseScene(0));
    Frames(2);
    // 1.5 points are left: the first bullet brings them to 0.5 and the second uses up the rest.
    C<Image>("Bar")->SetFillAmount(1.5f / 300);
    // Both bullets share the name "B", so the roots are walked instead of looking one up by name.
    for (GameObject* r : w.roots())
        if (r->name() == "B") r->SetActive(true);
    Frames(3);
    EXPECT_LT(Fill(), Boss_2_Stats::kDeadFill);
    // Two damage events prove that both contacts counted; the single events below then show that
    // the second one did not end the phase again.
    EXPECT_EQ(Count("boss_damage"), 2);
    EXPECT_EQ(Count("boss_phase_end"), 1);
    EXPECT_EQ(Count("score_submitted"), 1);
    EXPECT_EQ(Phase()->stopped, 1);
    EXPECT_EQ(Count("scene_load_started"), 1);
}

// ---- the gun ----

struct PatternCase {
    // The pattern asked of StartAttack. Values 0, 1 and 2 fire 1, 2 and 3 muzzles per volley,
    // limited by how many the gun has; anything else fires one random muzzle per volley.
    int val;
    int muzzles;
    size_t perVolley;       // bullets in each volley
    size_t distinctMuzzles; // muzzles used over the pattern (at most)
};

class Boss2Patterns : public Boss2Core, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(Boss2Patterns, EachPatternFiresFromItsMuzzlesForItsVolleys) {
    const PatternCase& c = GetParam();
    GunSpec spec;
    spec.muzzles = c.muzzles;
    spec.shootAmount = 6;
    // The last phase's scene is used because only there is the end of a pattern reported. The
    // default pool of 30 covers the largest case, 6 volleys of 3 bullets, or 18.
    Load(BossScene(spec, TestPhase()), PhaseScene(2));
    Frames(1);
    auto* gun = Gun();
    const double t0 = Now();
    gun->StartAttack(false, c.val);
    EXPECT_EQ(gun->muzzlesFired.size(), c.perVolley) << "the first volley fires at once";
    // Volleys come at 0, 0.2, up to 1.0 s, so all six are out by 1.15 s. The end is due only at
    // 1.2 s, after the wait that follows the last volley.
    RunUntil(t0 + 6 * 0.2 - 0.05);
    EXPECT_EQ(gun->muzzlesFired.size(), 6 * c.perVolley);
    EXPECT_EQ(Phase()->patternEnds, 0);
    RunUntil(t0 + 6 * 0.2 + 2 * kFrame);
    EXPECT_EQ(Phase()->patternEnds, 1) << "phase 3 hears of the end, once the last wait is over";
    const std::vector<int>& m = gun->muzzlesFired;
    if (c.val >= 0 && c.val <= 2) {
        // the same muzzles in the same order every volley
        for (size_t i = c.perVolley; i < m.size(); ++i) EXPECT_EQ(m[i], m[i - c.perVolley]);
        // A set drops repeats, so a size equal to the volley's shows that no muzzle fired twice in
        // it.
        EXPECT_EQ(std::set<int>(m.begin(), m.begin() + long(c.perVolley)).size(), c.perVolley);
    } else {
        EXPECT_GT(std::set<int>(m.begin(), m.end()).size(), 1u) << "a new muzzle every volley";
    }
    EXPECT_LE(std::set<int>(m.begin(), m.end()).size(), c.distinctMuzzles);
    int shown = 0;
    for (GameObject* b : O("Bullets")->children()) shown += b->activeSelf();
    // Every bullet fired is still shown as a separate child of the pool, so no volley took back
    // one already in flight.
    EXPECT_EQ(shown, int(m.size()));
    EXPECT_TRUE(O("Boss2/Boss/Muzzles/M" + std::to_string(m[0]) + "/Flash")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Boss2Table, Boss2Patterns,
                         ::testing::Values(PatternCase{0, 3, 1, 1}, PatternCase{1, 2, 2, 2}, PatternCase{2, 3, 3, 3},
                                           PatternCase{7, 3, 1, 3},  // any other value: TotalRandom
                                           PatternCase{-1, 4, 1, 4}, // so is a negative one
                                           // fewer muzzles than the pattern asks for: it takes what there is
                                           PatternCase{2, 1, 1, 1}, PatternCase{1, 1, 1, 1}));

TEST_F(Boss2Core, RandomRequestGivesTotalRandomHalfTheTime) {
    Load(BossScene({}, TestPhase()), PhaseScene(0));
    Frames(1);
    std::map<std::string, int> kinds;
    // With the first argument true, the 0 does not fix the pattern. Of 600 draws half should be
    // TotalRandom and a sixth each of the other kinds: 300 and 100. The tolerances are over three
    // standard deviations (about 12 and 9), so chance rarely fails the test.
    for (int i = 0; i < 600; ++i) Gun()->StartAttack(true, 0);
    for (const Json& e : Events("boss_attack")) ++kinds[e["kind"].get<std::string>()];
    EXPECT_NEAR(kinds["TotalRandom"], 300, 45);
    for (const char* k : {"BulletBehav1SameLocation", "BulletBehav2SameLocation", "BulletBehav3SameLocation"})
        EXPECT_NEAR(kinds[k], 100, 30) << k;
}

TEST_F(Boss2Core, EmptyPoolSkipsVolleysAndThePatternGoesOn) {
    GunSpec spec;
    spec.pool = 2;
    spec.shootAmount = 5;
    Load(BossScene(spec, TestPhase()), PhaseScene(2));
    Frames(1);
    // Pattern 1 takes two bullets per volley, so the first volley empties the pool and the other
    // four fire nothing. They still take their 0.2 s each, which puts the end at 1.0 s.
    Gun()->StartAttack(false, 1);
    RunUntil(Now() + 1.1);
    EXPECT_EQ(Gun()->bulletsFired, 2) << "two bullets, then every volley finds the pool empty";
    EXPECT_EQ(Phase()->patternEnds, 1);
}

TEST_F(Boss2Core, PatternEndIsReportedOnlyInPhase3) {
    Load(BossScene({}, TestPhase()), PhaseScene(0));
    Frames(1);
    Gun()->StartAttack(false, 0);
    // Stopping the laser is the other way an attack can end, and it must stay silent in this phase
    // too. The four volleys are over after 0.8 s, well within the 2 s waited.
    Gun()->StopLazor();
    RunUntil(Now() + 2);
    EXPECT_EQ(Phase()->patternEnds, 0) << "in phase 1 the end of a pattern starts nothing";
}

// The laser: shown at once and harmless for 4 s, then it hurts for `timing` s.
struct LaserCase {
    bool autoDisable;
    bool offAfterTiming;
};

class Boss2Laser : public Boss2Core, public ::testing::WithParamInterface<LaserCase> {};

TEST_P(Boss2Laser, NeverHurtsInItsFirstFourSeconds) {
    GunSpec spec;
    spec.autoDisable = GetParam().autoDisable;
    Load(BossScene(spec, TestPhase()), PhaseScene(2));
    Frames(1);
    auto* gun = Gun();
    const double t0 = Now();
    gun->StartAttackLazor(2);
    EXPECT_TRUE(O("Boss2/Boss/Laser")->activeSelf());
    // Checked on every frame, so even a single harmful one is caught. The small margin keeps
    // rounding in the summed frame times from adding a pass at the 4 s mark, where the beam may
    // already hurt.
    while (Now() < t0 + 4 - 1e-6) {
        EXPECT_FALSE(LaserHurts()) << "at " << Now() - t0;
        Frames(1);
    }
    Frames(1);
    EXPECT_TRUE(LaserHurts());
    // 4 s of warning plus the 2 s passed as `timing`. With autoDisable the laser then hides itself
    // and reports the end; without it the beam stays until StopLazor.
    RunUntil(t0 + 6 + 2 * kFrame);
    EXPECT_EQ(!O("Boss2/Boss/Laser")->activeSelf(), GetParam().offAfterTiming);
    EXPECT_EQ(Phase()->patternEnds, GetParam().offAfterTiming ? 1 : 0);
    gun->StopLazor();
    EXPECT_FALSE(O("Boss2/Boss/Laser")->activeSelf());
    // The beam's own collider must be off as well, not just its hidden parent, or showing the
    // laser again would hurt from the first frame.
    EXPECT_FALSE(C<BoxCollider>("Boss2/Boss/Laser/Beam")->enabled());
    // shown again, it warns again first
    gun->StartAttackLazor(2);
    Frames(1);
    EXPECT_FALSE(LaserHurts());
}

INSTANTIATE_TEST_SUITE_P(Boss2Table, Boss2Laser, ::testing::Values(LaserCase{true, true}, LaserCase{false, false}));

TEST_F(Boss2Core, StoppedGunFiresNoMoreAndPutsItsLaserOut) {
    GunSpec spec;
    spec.shootAmount = 60; // still firing when the gun is stopped
    Load(BossScene(spec, TestPhase()), PhaseScene(2));
    Frames(1);
    auto* gun = Gun();
    gun->StartAttack(false, 2);
    gun->StartAttackLazor(5);
    // At 4.5 s both attacks are under way: the volleys would last 60 * 0.2 = 12 s, and the laser
    // hurts from 4 s to 9 s.
    RunUntil(Now() + 4.5);
    ASSERT_TRUE(LaserHurts());
    const int fired = gun->bulletsFired;
    gun->StopCor();
    EXPECT_FALSE(gun->enabled());
    EXPECT_FALSE(O("Boss2/Boss/Laser")->activeSelf()) << "a dead boss's laser does not burn on";
    // This reaches 12.5 s, past the natural end of both attacks, so a coroutine that survived the
    // stop would have fired or reported by now.
    RunUntil(Now() + 8);
    EXPECT_EQ(gun->bulletsFired, fired);
    EXPECT_EQ(Phase()->patternEnds, 0) << "a stopped attack reports no end";
}

// ---- the plain bullets ----

struct BulletCase {
    bool move;
    bool lock;
    float yaw; // of the bullet: 180 flies toward the camera
    bool removed;
    float endZ; // where it is (or was removed) after 6 s
};

class Boss2Bullets : public Boss2World, public ::testing::WithParamInterface<BulletCase> {};

TEST_P(Boss2Bullets, FliesAlongItsForwardAndLeavesAtTheBounds) {
    const BulletCase& c = GetParam();
    Load(Json::array({
        At(Tagged(Obj("Ship"), "Player"), 0, -3, 0),
        At(Obj("B", {{{"type", "Boss_2_Bullet_1_Script"}, {"move", c.move}, {"lockPosToPlayer", c.lock}}}), 0, 2, 30),
    }));
    O("B")->SetEulerAngles(Vec3(0, c.yaw, 0));
    Frames(1);
    float lastZ = O("B")->position().z;
    for (int i = 0; i < 360 && O("B")->activeSelf(); ++i) {
        // Taken before the frame, since the position of a removed bullet is not relied on. It is
        // therefore up to one frame's travel short of the bound, which the tolerance of 0.4 allows
        // for.
        lastZ = O("B")->position().z;
        Frames(1);
        if (O("B")->activeSelf() && c.lock) {
            // The bullet starts at height 2 and the ship is at -3, so this holds only if the lock
            // moves it. It applies to a parked bullet too.
            EXPECT_FLOAT_EQ(O("B")->position().y, -3.f);
        }
    }
    EXPECT_EQ(!O("B")->activeSelf(), c.removed);
    EXPECT_NEAR(c.removed ? lastZ : O("B")->position().z, c.endZ, 0.4f);
    if (!c.lock) {
        EXPECT_FLOAT_EQ(O("B")->position().y, 2.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Boss2Table, Boss2Bullets,
                         ::testing::Values(BulletCase{true, false, 180, true, -15},
                                           BulletCase{true, false, 0, true, 100},
                                           BulletCase{true, true, 180, true, -15},
                                           BulletCase{false, true, 180, false, 30}, // parked: never removed
                                           BulletCase{false, false, 180, false, 30}));

TEST_F(Boss2World, BulletStopsAtWalls) {
    // Two separate lanes, 40 units apart with walls 20 wide, test the two wall tags independently.
    // Each wall's near face is at z 0.5, so a bullet of radius 0.3 coming from z 10 touches it at
    // about z 0.8.
    Load(Json::array({
        Tagged(Obj("Wall", {{{"type", "BoxCollider"}, {"size", {20, 20, 1}}}}), "Wall"),
        At(Tagged(Obj("Wall3", {{{"type", "BoxCollider"}, {"size", {20, 20, 1}}}}), "Wall_Boss3"), 40, 0, 0),
        At(Obj("B", {{{"type", "SphereCollider"}, {"layer", "BossBullet"}, {"radius", 0.3}},
                     {{"type", "Boss_2_Bullet_1_Script"}}}),
           0, 0, 10),
        At(Obj("C", {{{"type", "SphereCollider"}, {"layer", "BossBullet"}, {"radius", 0.3}},
                     {{"type", "Boss_2_Bullet_1_Script"}}}),
           40, 0, 10),
    }));
    O("B")->SetEulerAngles(Vec3(0, 180, 0));
    O("C")->SetEulerAngles(Vec3(0, 180, 0));
    Frames(40);
    EXPECT_FALSE(O("B")->activeSelf());
    EXPECT_FALSE(O("C")->activeSelf());
    // The lower bound for a flying bullet is z -15, so stopping above -1 can only be the wall's
    // doing.
    EXPECT_GT(O("B")->position().z, -1.f) << "removed at the wall, not at the bounds";
}

} // namespace
} // namespace rf::boss2test
