// Boss 2's first phase: the weighted attacks, the nozzle ring's spin, the sway, the laser's warning
// and sweep, the package patterns, and the end of it all at the boss's death; the laser's aim and
// the phase's animation events.
#include "test_boss2_fixture.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss2/Boss_2_NormalShoot.hpp"
#include "bosses/boss2/Boss_2_Phase_1_Anim_Trigger.hpp"
#include "bosses/boss2/Boss_2_Phase_1_Behav.hpp"
#include "bosses/boss2/Boss_2_Stats.hpp"
#include "bosses/boss2/Lazor_Follow_Player.hpp"
#include "platform/project.hpp"
#include "platform/shots.hpp"
#include "player/Player_Controller.hpp"
#include "stage/RoadParentScript.hpp"
#include "state/_GameManager.hpp"

#include <map>

namespace rf::boss2test {
namespace {

struct Phase1Spec {
    int normal = 0, laser = 0, package = 3;
    bool timedLaser = false;
    bool keepMoving = false;
    std::vector<int> patternWeights{1, 1};
    float touhouTimer = 3;
    bool withPatterns = true;
};

// The boss as the phase-1 scene wires it (delayTime 3), with the laser's sweep points at the ring's
// depth and two package controllers "P0", "P1" firing into the pool "Pattern".
Json Phase1Scene(const Phase1Spec& s = {}) {
    Json patterns = Json::array(), refs = Json::array();
    for (int i = 0; s.withPatterns && i < 2; ++i) {
        const std::string n = "P" + std::to_string(i);
        patterns.push_back(Inactive(Obj(n, {{{"type", "ShotController"},
                                             {"kind", "Ring"},
                                             {"pool", Ref("Pattern")},
                                             {"count", 8},
                                             {"interval", 0.5}}})));
        refs.push_back(Ref("Patterns/" + n));
    }
    Json behav = {{"type", "Boss_2_Phase_1_Behav"},
                  {"bossaudio", Ref("Boss2")},
                  {"shotBehav", Ref("Boss2/Boss")},
                  {"shootNozzleParent", Ref("Boss2/Boss/Muzzles")},
                  {"lazorHeading", Ref("Heading")},
                  {"leftRotGoal", Ref("Left")},
                  {"rightRotGoal", Ref("Right")},
                  {"lazorTimer", 3},
                  {"allowRandomlyFired", s.timedLaser},
                  {"touhouAttackOBJ", refs},
                  {"touhouAttackWeight", s.patternWeights},
                  {"touhouTimer", s.touhouTimer},
                  {"keepMovingWhileShooting", s.keepMoving},
                  {"shootNormal", s.normal},
                  {"shootLazer", s.laser},
                  {"shootTouhou", s.package}};
    Json scene = BossScene({}, Json::array({behav}));
    for (Json& o : scene)
        if (o["name"] == "Boss2") o["children"][0]["components"][1]["bossBehav"] = Ref("Boss2/Boss");
    scene.push_back(At(Obj("Heading"), 0, 0, 0));
    scene.push_back(At(Obj("Left"), -6, -1, 0));
    scene.push_back(At(Obj("Right"), 6, 1, 0));
    scene.push_back(Obj("Pattern", {{{"type", "ShotPool"}, {"capacity", 400}}}));
    scene.push_back(Obj("Patterns", {}, patterns));
    return scene;
}

class Boss2Phase1 : public Boss2World {
protected:
    void Open(const Phase1Spec& s = {}) {
        Load(Phase1Scene(s), PhaseScene(0));
        Frames(1);
    }
    Boss_2_Phase_1_Behav* Behav() const { return C<Boss_2_Phase_1_Behav>("Boss2/Boss"); }
    Boss_2_NormalShoot* Gun() const { return C<Boss_2_NormalShoot>("Boss2/Boss"); }
    // The phase's own attack picks ("normal", "laser", "package") in order.
    static std::vector<std::string> Picks() {
        std::vector<std::string> out;
        for (const Json& e : Events("boss_attack")) {
            const std::string k = e["kind"];
            if (k == "normal" || k == "laser" || k == "package") out.push_back(k);
        }
        return out;
    }
};

// The draw takes a whole number in [1, sum): the sum itself never comes, so the last attack with
// a weight loses one from it.
struct WeightCase {
    int normal, laser, package;
    std::map<std::string, bool> seen; // which picks occur over many draws
};

class Boss2Weights : public Boss2Phase1, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(Boss2Weights, DrawPicksOnlyTheAttacksItCanReach) {
    const WeightCase& c = GetParam();
    Phase1Spec s;
    s.normal = c.normal;
    s.laser = c.laser;
    s.package = c.package;
    Open(s);
    for (int i = 0; i < 300; ++i) Behav()->Attack();
    std::map<std::string, int> n;
    for (const std::string& k : Picks()) ++n[k];
    for (const char* k : {"normal", "laser", "package"}) EXPECT_EQ(n[k] > 0, c.seen.at(k)) << k << ": " << n[k];
}

INSTANTIATE_TEST_SUITE_P(
    Boss2Table, Boss2Weights,
    ::testing::Values(WeightCase{0, 0, 3, {{"normal", false}, {"laser", false}, {"package", true}}},
                      WeightCase{1, 0, 0, {{"normal", true}, {"laser", false}, {"package", false}}},
                      WeightCase{0, 2, 0, {{"normal", false}, {"laser", true}, {"package", false}}},
                      WeightCase{1, 1, 1, {{"normal", true}, {"laser", true}, {"package", false}}},
                      WeightCase{2, 0, 2, {{"normal", true}, {"laser", false}, {"package", true}}}));

TEST_F(Boss2Phase1, OpeningHoldsTheFirstAttackUntilTwoSecondsAfterIt) {
    Open();
    RunUntil(1.45);
    EXPECT_TRUE(C<AudioSource>("Boss2")->history().empty());
    RunUntil(1.55);
    ASSERT_EQ(C<AudioSource>("Boss2")->history().size(), 1u);
    EXPECT_EQ(C<AudioSource>("Boss2")->history()[0].clip, "arrive") << "the entrance sound, clip 0";
    RunUntil(4.95); // delayTime 3, + 1 to DelayAttack, + 1 to the draw
    EXPECT_TRUE(Picks().empty());
    RunUntil(5.05);
    EXPECT_EQ(Picks().size(), 1u);
}

// A normal attack spins the ring up at 35 degrees a second; at full spin the gun fires one random
// pattern, and nothing in code ends the attack: the ring keeps its full spin.
TEST_F(Boss2Phase1, NormalAttackFiresOnePatternAtFullSpin) {
    Phase1Spec s;
    s.normal = 1;
    s.package = 0;
    Open(s);
    RunUntil(5.05);
    ASSERT_EQ(Picks(), std::vector<std::string>{"normal"});
    auto* b = Behav();
    const float top = b->Right ? 70.f : -70.f;
    auto gunPatterns = [] { return int(Events("boss_attack").size()) - 1; };
    RunUntil(5 + 1.9);
    EXPECT_EQ(gunPatterns(), 0);
    EXPECT_GT(std::abs(b->speedRotat), 60.f);
    RunUntil(5 + 2.1);
    EXPECT_EQ(gunPatterns(), 1);
    EXPECT_FLOAT_EQ(b->speedRotat, top);
    const Vec3 before = O("Boss2/Boss/Muzzles")->eulerAngles();
    Frames(30);
    const float turned = DeltaAngle(before.y, O("Boss2/Boss/Muzzles")->eulerAngles().y);
    EXPECT_NEAR(turned, top * 0.5f, 0.5f) << "half a second at full spin about the world's up axis";
    RunUntil(30);
    EXPECT_EQ(gunPatterns(), 1) << "one pattern per attack";
    EXPECT_EQ(Picks().size(), 1u) << "left to the scene: no StopAttack, no next attack";
}

TEST_F(Boss2Phase1, IdleRingCreepsWithASawTooth) {
    Phase1Spec s;
    s.package = 0; // no attack comes
    Open(s);
    float lo = 0, hi = -100;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        lo = std::min(lo, Behav()->speedRotat);
        hi = std::max(hi, Behav()->speedRotat);
    }
    EXPECT_FLOAT_EQ(lo, -10.f);
    EXPECT_LE(hi, 35.f / 60);
    EXPECT_GT(hi, -1.f);
}

struct SwayCase {
    bool lazor, package, keepMoving;
    bool moves;
};

class Boss2Sway : public Boss2Phase1, public ::testing::WithParamInterface<SwayCase> {};

TEST_P(Boss2Sway, BossSwaysAtFiveUnitsASecondUnlessHeld) {
    const SwayCase& c = GetParam();
    Phase1Spec s;
    s.keepMoving = c.keepMoving;
    Open(s);
    auto* b = Behav();
    b->Move = true;
    b->GoRight = true;
    b->lazor = c.lazor;
    b->StartTouhouShotBul = c.package;
    Frames(12);
    const float x = O("Boss2/Boss")->position().x;
    EXPECT_NEAR(x, c.moves ? 1.f : 0.f, 0.01f);
    if (!c.moves) return;
    Frames(30);
    EXPECT_FLOAT_EQ(O("Boss2/Boss")->position().x, 2.f) << "stops on the point";
}

INSTANTIATE_TEST_SUITE_P(Boss2Table, Boss2Sway,
                         ::testing::Values(SwayCase{false, false, false, true}, SwayCase{true, false, false, false},
                                           SwayCase{false, true, false, false}, SwayCase{false, true, true, true}));

// amountBackAndForth 2, speedLazor 1: three sweeps of 1 s, right to left to right to left; the next
// laser begins where this one ended.
TEST_F(Boss2Phase1, LaserSweepsBackAndForthAndTheNextBeginsWhereItEnded) {
    Open();
    auto* b = Behav();
    Gun()->StartAttackLazor(30); // the laser shows; the sweep is what switches it off
    b->StartMovingLazorHead();
    const double t0 = Now();
    auto x = [this] { return O("Heading")->position().x; };
    EXPECT_NEAR(x(), 6 - 12 * kFrame, 0.01f) << "jumps to the right goal and takes its first step";
    const float expect[] = {0, -6, 0, 6, 0, -6};
    for (int i = 0; i < 6; ++i) {
        RunUntil(t0 + 0.5 * (i + 1) - kFrame);
        EXPECT_NEAR(x(), expect[i], 0.8f) << "at " << 0.5 * (i + 1);
    }
    RunUntil(t0 + 3.1);
    EXPECT_FLOAT_EQ(x(), -6.f);
    EXPECT_FALSE(O("Boss2/Boss/Laser")->activeSelf()) << "the end of the sweep puts the laser out";
    EXPECT_TRUE(b->rotateRight);
    b->StartMovingLazorHead();
    EXPECT_LT(x(), -5.f) << "starts at the left goal";
    RunUntil(Now() + 0.5);
    EXPECT_NEAR(x(), 0, 0.8f);
}

// The timed laser: taken out of the draw before the first attack, then on its own loop; in every
// showing its hit volume stays off for the first 4 s.
TEST_F(Boss2Phase1, TimedLaserRepeatsAndNeverHurtsInItsFirstFourSeconds) {
    Phase1Spec s;
    s.laser = 4;
    s.timedLaser = true;
    Open(s);
    RunUntil(4.05);
    EXPECT_EQ(Behav()->shootLazer, 0) << "DelayMovement runs before the first draw";
    double shownAt = -1;
    int showings = 0;
    for (int i = 0; i < 90 * 60; ++i) {
        Frames(1);
        const bool shown = O("Boss2/Boss/Laser")->activeSelf();
        if (shown && shownAt < 0) {
            shownAt = Now();
            ++showings;
        }
        if (!shown) shownAt = -1;
        if (shown && Now() - shownAt < 4 - 1e-6) {
            ASSERT_FALSE(LaserHurts()) << Now() - shownAt << " s into showing " << showings;
        }
    }
    EXPECT_GE(showings, 5);
    for (const std::string& k : Picks()) EXPECT_EQ(k, "package");
    EXPECT_GE(Count("boss_laser_sweep"), showings - 1);
}

TEST_F(Boss2Phase1, PackageAttackRunsOneWeightedPatternThenTheNextAttackComes) {
    Phase1Spec s;
    s.patternWeights = {0, 2};
    Open(s);
    RunUntil(5.05);
    ASSERT_EQ(Picks().size(), 1u);
    auto* b = Behav();
    EXPECT_TRUE(b->shootStart && b->StartTouhouShotBul && !b->Move);
    RunUntil(6.05);
    auto* p1 = C<ShotController>("Patterns/P1");
    EXPECT_TRUE(O("Patterns/P1")->activeSelf());
    EXPECT_TRUE(p1->Firing());
    EXPECT_FALSE(O("Patterns/P0")->activeSelf()) << "weight 0 is never chosen";
    EXPECT_EQ(Gun()->bulletsFired, 0) << "the ring spins but fires nothing of the gun";
    RunUntil(9.05); // touhouTimer 3
    EXPECT_FALSE(O("Patterns/P1")->activeSelf());
    EXPECT_FALSE(b->shootStart || b->StartTouhouShotBul);
    EXPECT_TRUE(b->Move);
    RunUntil(60);
    const auto patterns = Events("boss_pattern");
    ASSERT_GE(patterns.size(), 8u);
    for (size_t i = 1; i < patterns.size(); ++i) {
        EXPECT_EQ(patterns[i]["pattern"], "P1");
        // 3 s of pattern, a pause of 1 or 2 s, 1 s to the draw, 1 s to the pattern
        const double gap = patterns[i]["t"].get<double>() - patterns[i - 1]["t"].get<double>();
        EXPECT_GT(gap, 6 - 0.05);
        EXPECT_LT(gap, 7 + 0.05);
    }
}

TEST_F(Boss2Phase1, PackageAttackWithoutPatternsStillEnds) {
    Phase1Spec s;
    s.withPatterns = false;
    Open(s);
    RunUntil(40);
    EXPECT_GE(Picks().size(), 4u) << "the attack cycle goes on";
}

TEST_F(Boss2Phase1, DeathStopsTheCycleTheGunAndTheLaser) {
    Phase1Spec s;
    s.laser = 4;
    s.timedLaser = true;
    Open(s);
    while (!LaserHurts() && Now() < 30) Frames(1);
    ASSERT_TRUE(LaserHurts());
    C<Image>("Bar")->SetFillAmount(0.002f);
    C<Boss_2_Stats>("Boss2/Boss")->UpdateHealth(1);
    const size_t picks = Picks().size();
    EXPECT_FALSE(O("Boss2/Boss/Laser")->activeSelf());
    EXPECT_FALSE(Gun()->enabled());
    EXPECT_TRUE(O("Boss2/Boss/Blast")->activeSelf());
    EXPECT_EQ(C<AudioSource>("Boss2")->history().back().clip, "death") << "clip 4 of the parent's player";
    RunUntil(Now() + 30);
    EXPECT_EQ(Picks().size(), picks);
    EXPECT_FALSE(O("Boss2/Boss/Laser")->activeSelf());
    EXPECT_EQ(Count("boss_phase_end"), 1);
}

TEST_F(Boss2Phase1, IntroPiecesShowAndHideOnTheirEvents) {
    Json scene = Json::array(
        {Obj("A"), Obj("B"),
         Obj("Boss", {{{"type", "Boss_2_Phase_1_Anim_Trigger"}, {"AllChildIntro", {Ref("A"), Ref("B")}}}})});
    Load(scene, PhaseScene(0));
    auto* t = C<Boss_2_Phase_1_Anim_Trigger>("Boss");
    t->disableChild();
    EXPECT_FALSE(O("A")->activeSelf() || O("B")->activeSelf());
    t->EnableChild();
    EXPECT_TRUE(O("A")->activeSelf() && O("B")->activeSelf());
    t->EnableExplosion(); // no sound player, no blast: nothing to do, nothing breaks
}

// The laser's aim turns toward its target by rotationSpeed x frame time of the remaining turn.
struct AimCase {
    float rotationSpeed;
    bool target;           // else the ship
    float atLeast, within; // degrees off after 10 frames
};

class Boss2Aim : public Boss2World, public ::testing::WithParamInterface<AimCase> {};

TEST_P(Boss2Aim, TurnsTowardItsTarget) {
    const AimCase& c = GetParam();
    Json aim = {{"type", "Lazor_Follow_Player"}, {"rotationSpeed", c.rotationSpeed}};
    if (c.target) aim["target"] = Ref("Goal");
    Load(Json::array({At(Tagged(Obj("Ship"), "Player"), 0, -3, 0), At(Obj("Goal"), 8, 0, 0),
                      At(Obj("Aim", Json::array({aim})), 0, 0, 30)}));
    O("Aim")->SetEulerAngles(Vec3(0, 180, 0)); // facing the camera, as the boss's laser does
    Frames(10);
    const Vec3 to = (c.target ? Vec3(8, 0, 0) : Vec3(0, -3, 0)) - Vec3(0, 0, 30);
    const Vec3 f = O("Aim")->forward();
    const float off = glm::degrees(std::acos(std::clamp(glm::dot(f, glm::normalize(to)), -1.f, 1.f)));
    EXPECT_LE(off, c.within);
    EXPECT_GE(off, c.atLeast);
    EXPECT_TRUE(std::isfinite(f.x));
}

INSTANTIATE_TEST_SUITE_P(Boss2Table, Boss2Aim,
                         ::testing::Values(AimCase{600, true, 0, 0.05f}, // more than a whole turn a frame: on target
                                           AimCase{600, false, 0, 0.05f},
                                           // a tenth of the rest a frame: 15 degrees to go become about 5
                                           AimCase{6, true, 4, 6.5f}));

} // namespace
} // namespace rf::boss2test

namespace rf::boss2test {
namespace {

// The phase as shipped: the wiring the code finds by position and name, the authoring rules of the
// patterns and the laser, and a minute of the fight.
class Boss2Phase1Scene : public Boss2Phase1 {
protected:
    GameObject* boss = nullptr;
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(LoadProject(w, RINGFIRE_DATA_DIR, err)) << err;
        ASSERT_TRUE(w.LoadSceneNow(w.BuildIndexOf(PhaseScene(0)), err)) << err;
        // the first phase opens behind its loading cover: lift it as a player would
        w.Frame(kFrame);
        ASSERT_TRUE(ClickObjectNamed(w, "Play"));
        for (int i = 0; i < 120 && w.time().timeScale < 1; ++i) w.Frame(kFrame);
        ASSERT_EQ(w.time().timeScale, 1.f);
        boss = O("Boss2/Boss");
        ASSERT_NE(boss, nullptr);
    }
    bool InBulletParent(const GameObject* o) const {
        for (const ObjRef& p : boss->Get<Boss_2_Stats>()->bulletParent)
            if (p && (p.get() == o || o->IsDescendantOf(p.get()))) return true;
        return false;
    }
};

TEST_F(Boss2Phase1Scene, BossIsWiredAsTheCodeExpects) {
    auto* stats = boss->Get<Boss_2_Stats>();
    auto* behav = boss->Get<Boss_2_Phase_1_Behav>();
    auto* gun = boss->Get<Boss_2_NormalShoot>();
    ASSERT_TRUE(stats && behav && gun && boss->Get<Boss_2_Phase_1_Anim_Trigger>());
    EXPECT_TRUE(stats->healthBar && stats->gamemanager && stats->roadParentScript && stats->playerCon);
    EXPECT_EQ(stats->bossBehav.get(), static_cast<Boss2PhaseBehav*>(behav));
    ASSERT_NE(boss->parent()->Get<Boss1_Audio>(), nullptr) << "the sound player sits on the parent";
    const auto& clips = boss->parent()->Get<Boss1_Audio>()->aclip;
    ASSERT_GE(clips.size(), 5u);
    EXPECT_FALSE(clips[0].name.empty() || clips[4].name.empty());
    EXPECT_GE(gun->BulletSpawnLocation.size(), 3u);
    // the laser: its first child is the hit volume named "Laser", off until the warning is over
    ASSERT_TRUE(gun->LazorParent);
    GameObject* beam = gun->LazorParent->child(0);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->name(), "Laser");
    EXPECT_EQ(beam->tag(), "Bullet_Boss_1");
    ASSERT_NE(beam->Get<BoxCollider>(), nullptr);
    EXPECT_FALSE(beam->Get<BoxCollider>()->enabled());
    EXPECT_TRUE(InBulletParent(gun->LazorParent.get()));
    EXPECT_TRUE(InBulletParent(gun->Bullet1Parent.get()));
    // every package pattern fires into a pool that dies with the boss
    ASSERT_FALSE(behav->touhouAttackOBJ.empty());
    EXPECT_GE(behav->touhouAttackWeight.size(), behav->touhouAttackOBJ.size());
    for (const auto& c : behav->touhouAttackOBJ) {
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->pool) << c->gameObject()->name();
        EXPECT_TRUE(InBulletParent(c->pool->gameObject())) << c->gameObject()->name();
        EXPECT_FALSE(c->gameObject()->activeSelf());
    }
    // the draw: only package attacks, the laser on its own timer (nothing ends the others here)
    EXPECT_EQ(behav->shootNormal, 0);
    EXPECT_TRUE(behav->allowRandomlyFired);
}

// Each ring pattern meets the waypoint ring at the ship's depth and leaves a hole in every volley.
TEST_F(Boss2Phase1Scene, RingPatternsMeetTheWaypointRingWithAHole) {
    GameObject* wp = O("Ring/WP0");
    const float ringRadius = glm::length(Vec2(wp->position().x, wp->position().y));
    int rings = 0;
    for (const auto& c : boss->Get<Boss_2_Phase_1_Behav>()->touhouAttackOBJ) {
        if (c->kind != "Ring" || c->aimAtPlayer) continue;
        ++rings;
        const Vec3 p = c->gameObject()->position();
        const Vec3 f = c->gameObject()->forward();
        EXPECT_LT(f.z, -0.99f) << "fires toward the ship";
        const float radius = std::tan(glm::radians(c->cone)) * (p.z - wp->position().z);
        EXPECT_NEAR(radius, ringRadius, 0.4f) << c->gameObject()->name();
        EXPECT_LT(glm::length(Vec2(p.x, p.y)), 0.6f) << "centred on the ring's axis";
        EXPECT_GE(c->gap, 2) << "a hole the ship can reach";
        EXPECT_LT(c->gap, c->count);
    }
    EXPECT_GE(rings, 2);
    // the laser's sweep rakes the lower ring at the ship's depth
    auto* behav = boss->Get<Boss_2_Phase_1_Behav>();
    for (const ObjRef& g : {behav->leftRotGoal, behav->rightRotGoal}) {
        ASSERT_TRUE(g);
        EXPECT_FLOAT_EQ(g->position().z, wp->position().z);
    }
    EXPECT_NEAR(behav->leftRotGoal->position().y, wp->position().y, 0.5f);
}

TEST_F(Boss2Phase1Scene, AMinuteOfTheFightKeepsItsCycleWithoutDataFaults) {
    SetLogCapture(true);
    ClearCapturedLog();
    RunUntil(Now() + 60);
    for (const std::string& line : CapturedLog()) EXPECT_EQ(line.find("no receiver"), std::string::npos) << line;
    SetLogCapture(false);
    const auto picks = Picks();
    EXPECT_GE(picks.size(), 5u) << "the cycle never waits for a StopAttack that nothing calls";
    for (const std::string& k : picks) EXPECT_EQ(k, "package");
    EXPECT_GE(Count("boss_laser_sweep"), 3);
    EXPECT_GE(Count("player_hit"), 1) << "a ship that holds still at its start is hit";
}

// The ship's own bullets win the phase (with a bar worth 20 points): the boss blows up once, the
// bullets go with it, and the next phase loads behind the tunnel.
TEST_F(Boss2Phase1Scene, TheShipsBulletsEndThePhaseIntoTheTunnel) {
    auto* stats = boss->Get<Boss_2_Stats>();
    stats->health = 20;
    while (stats->DoSpawnTunnel && Now() < 40) Frames(1);
    ASSERT_FALSE(stats->DoSpawnTunnel) << "20 hits of the ship's bullets";
    EXPECT_EQ(Count("boss_phase_end"), 1);
    ASSERT_EQ(Count("score_submitted"), 1);
    EXPECT_EQ(Events("score_submitted")[0]["boss"], 1);
    EXPECT_TRUE(O("Boss2/Boss/Blast")->activeSelf());
    EXPECT_FALSE(O("Boss2/Boss/Model")->activeSelf());
    EXPECT_FALSE(O("Boss2Patterns")->activeSelf());
    auto* road = C<RoadParentScript>("Road");
    EXPECT_TRUE(road->SpawnTunnel && road->StartTunnel);
    Frames(2);
    ASSERT_EQ(Count("scene_load_started"), 1);
    EXPECT_EQ(Events("scene_load_started")[0]["name"], PhaseScene(1));
    RunUntil(Now() + 10);
    EXPECT_EQ(Count("boss_phase_end"), 1) << "the wreck's later hits end nothing again";
}

} // namespace
} // namespace rf::boss2test
