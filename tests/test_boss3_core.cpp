// Boss 3's health, hit volumes and phase ends; its gun's bursts and its launcher's throws.
#include "test_boss3_fixture.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss3/Boss_3_DamageDetector.hpp"
#include "bosses/boss3/Boss_3_Normal_Shoot.hpp"
#include "bosses/boss3/Boss_3_Parry_Shoot.hpp"
#include "bosses/boss3/Boss_3_Stats.hpp"
#include "player/Player_Stats.hpp"
#include "stage/RoadParentScript.hpp"

namespace rf::boss3test {
namespace {

// Drives boss 3's stats, hit volumes, gun and launcher inside small JSON scenes and checks them by
// the trace events, object states and clock times they leave behind. A test loads its scene first,
// because the object and component lookups need a live world, and then steps frames or calls a
// component directly. Damage goes from a shot through a hit volume to the stats, which lower the
// bar and, once it is empty, end the phase. The gun and launcher scenes hold no phase behaviour,
// so nothing but the test starts a burst or a throw. This struct holds one row of the first
// parameterised test.
struct HitCase {
    const char* tag;
    bool armour;
    float cpd;
    int baseDamage;
    float points; // taken off a bar of 300; 0: none
};

class Boss3Hit : public Boss3World, public ::testing::WithParamInterface<HitCase> {};

// The contact is handed to the volume by a direct call, so no collider or physics step takes part.
// With cpd 2 and baseDamage 3 the shot costs 5 points, and the bar must read 1 - 5/300, about
// 0.9833.
TEST_P(Boss3Hit, VolumeTurnsTheShotIntoDamage) {
    const HitCase& c = GetParam();
    Load(Boss3Stage(Boss3Object(300), {ShipShot(c.tag)}), "Boss_3_Phase_1");
    StaticVal::cpd = c.cpd;
    auto* volume = C<Boss_3_DamageDetector>(c.armour ? "Boss/Armour" : "Boss/Body");
    volume->baseDamage = c.baseDamage;
    volume->OnContactEnter(O("Shot"));
    EXPECT_FALSE(O("Shot")->activeSelf()) << "the volume takes the shot out of play";
    EXPECT_NEAR(C<Image>("Bar")->fillAmount(), 1.f - c.points / 300.f, 1e-6f);
    if (std::string(c.tag) == "PlayerBulletSuccessParry") {
        EXPECT_EQ(O("Shot")->tag(), "Bullet_Boss_Special_1") << "the shot is the launcher's again";
    }
}

// For the ship's normal bullets on the open volume the rows fit cpd plus baseDamage with a floor
// of 1: 2 + 3 gives 5, while 0 and -4 both give 1. The parried shot's rows fit 14 plus cpd, with
// baseDamage 3 adding nothing to the first of them.
INSTANTIATE_TEST_SUITE_P(Boss3Cases, Boss3Hit,
                         ::testing::Values(HitCase{"BulletNormal", false, 0, 0, 1},  // no bonus still takes a point
                                           HitCase{"BulletNormal", false, 2, 3, 5},  // the volume's own damage is added
                                           HitCase{"BulletNormal", false, -4, 0, 1}, // nor does a negative one heal
                                           HitCase{"BulletNormal", true, 2, 3, 0}, // armour deflects the ship's bullets
                                           HitCase{"PlayerBulletSuccessParry", false, 0, 3, 14},
                                           HitCase{"PlayerBulletSuccessParry", true, 1.5f, 0,
                                                   15.5f})); // armour does not stop it

// One shot is retagged through the loop and has to stay active each time, because a volume that
// accepts a shot deactivates it. The bar is read once at the end, so a point lost to any of these
// contacts would show there.
TEST_F(Boss3World, DisabledVolumesAndOtherTagsTakeNothing) {
    Load(Boss3Stage(Boss3Object(300), {ShipShot("BulletNormal")}), "Boss_3_Phase_1");
    auto* body = C<Boss_3_DamageDetector>("Boss/Body");
    GameObject* shot = O("Shot");
    for (const char* tag : {"Bullet_Boss_1", "Bullet_Boss_Special_1", "Player", "Untagged"}) {
        shot->SetTag(tag);
        body->OnContactEnter(shot);
        EXPECT_TRUE(shot->activeSelf()) << tag;
    }
    // BulletNormal is a tag this volume would accept, so only the disabled state can keep the shot
    // in play. The method is called directly, which means it has to check the state itself.
    body->SetEnabled(false);
    shot->SetTag("BulletNormal");
    body->OnContactEnter(shot);
    EXPECT_TRUE(shot->activeSelf());
    EXPECT_FLOAT_EQ(C<Image>("Bar")->fillAmount(), 1.f);
}

// Both speeds are static values and are set before the load, so the phase start finds the fast
// road that a death leaves behind. One frame is enough for it to copy InitialRoadSpeed, 40 here,
// over RoadSpeed.
TEST_F(Boss3World, PhaseStartPutsTheRoadBackToItsInitialSpeed) {
    StaticVal::RoadSpeed = Boss_3_Stats::kDeathRoadSpeed; // the last phase's death
    StaticVal::InitialRoadSpeed = 40;
    Load(Boss3Stage(Boss3Object(300)), "Boss_3_Phase_2");
    Frames(1);
    EXPECT_FLOAT_EQ(StaticVal::RoadSpeed, 40.f);
}

// The death in each phase: the bool the body's controller gets, and how the phase leaves.
struct DeathCase {
    const char* scene;
    // Looked up on the boss only in the phase 1 row, where the component is added to the scene. In
    // the other two rows the name merely makes firstPhase false.
    const char* phaseBehaviour;
    // The controller bool that must be true after the death. When it is "deadEnd", the test also
    // requires "dead" to stay false, so the two endings cannot both be set.
    const char* deadBool;
    bool tunnel; // phases 1 and 2 leave through the tunnel, phase 3 through the slow-motion finish
};

class Boss3Death : public Boss3World, public ::testing::WithParamInterface<DeathCase> {};

// Two bullets strike a nearly empty bar in one physics step. Both hits must be counted, yet the
// phase end and the score may be recorded only once, so a hit that arrives together with the fatal
// one must not start a second ending.
TEST_P(Boss3Death, EndsThePhaseOnceAndSpeedsTheRoad) {
    const DeathCase& c = GetParam();
    Json bullet = Tagged(
        Obj("B", {{{"type", "SphereCollider"}, {"radius", 0.3}}, {{"type", "BulletBehav"}, {"bulletNormal", false}}}),
        "BulletNormal");
    Json fighters = {{{"type", "Boss_3_Normal_Shoot"}, {"bulletParent", Ref("Pool")}},
                     {{"type", "Boss_3_Parry_Shoot"}}};
    const bool firstPhase = std::string(c.phaseBehaviour) == "Boss_3_Phase_1_Behav";
    if (firstPhase) fighters.push_back({{"type", "Boss_3_Phase_1_Behav"}});
    // The extra "Hit" volume has a real collider, unlike the direct-call tests above. Its box
    // reaches 2 units to either side, so spheres of radius 0.3 at x = 1 and x = -1 lie wholly
    // inside it and touch as soon as they are activated, without having to fly.
    Load(Boss3Stage(Boss3Object(300, fighters,
                                {Obj("Hit", {{{"type", "BoxCollider"}, {"size", {4, 4, 4}}},
                                             {{"type", "Boss_3_DamageDetector"}, {"BossStat", Ref("Boss")}}})}),
                    {Obj("Pool", {}, {Obj("P0")}), At(Inactive(bullet), 1, 0, 0), At(Inactive(bullet), -1, 0, 0)}),
         c.scene);
    // Health is lowered through the bar's fill, which the stats go on counting from. At one point
    // a bullet the fill goes from 2/300 to 1/300 to 0, so it takes both bullets to end the phase.
    C<Image>("Bar")->SetFillAmount(2.f / 300.f);
    // The stats hide the objects in this list at the death, which is why the pool is expected to
    // be inactive further down.
    C<Boss_3_Stats>("Boss")->bulletParent = {O("Pool")};
    Frames(2);
    // Both bullets are roots with the same name, so a lookup by name could not tell them apart.
    // Walking the roots activates the pair before the next frame runs.
    for (GameObject* r : w.roots())
        if (r->name() == "B") r->SetActive(true); // both reach the body in the same step
    Frames(3);
    auto* stats = C<Boss_3_Stats>("Boss");
    EXPECT_EQ(Count("boss_damage"), 2);
    EXPECT_EQ(Count("boss_phase_end"), 1);
    EXPECT_EQ(Count("score_submitted"), 1);
    EXPECT_FALSE(stats->DoSpawnTunnel);
    EXPECT_FLOAT_EQ(StaticVal::RoadSpeed, 80.f);
    auto* anim = C<Animator>("Boss");
    EXPECT_TRUE(anim->GetBool(c.deadBool));
    // True for phases 1 and 2, false for phase 3, whose controller gets "deadEnd" instead.
    EXPECT_EQ(anim->GetBool("dead"), std::string(c.deadBool) == "dead");
    EXPECT_FALSE(C<Boss_3_Normal_Shoot>("Boss")->enabled());
    EXPECT_FALSE(C<Boss_3_Parry_Shoot>("Boss")->enabled());
    if (firstPhase) {
        EXPECT_FALSE(O("Boss")->GetByClass(c.phaseBehaviour)->enabled());
    }
    EXPECT_FALSE(O("Pool")->activeSelf()) << "the bullets go with the boss";
    auto* road = C<RoadParentScript>("Road");
    EXPECT_EQ(road->SpawnTunnel && road->StartTunnel, c.tunnel);
    // Read up to three frames, 0.05 s, after the fatal hit. A delay of 2 s from the hit therefore
    // runs out between 1.95 and 2.0 on this clock, which the checks at 1.9 and 2.1 enclose.
    const double death = Now();
    RunUntil(death + 1.9);
    EXPECT_EQ(Count("scene_load_started"), 0);
    RunUntil(death + 2.1);
    EXPECT_EQ(Count("scene_load_started"), c.tunnel ? 1 : 0) << "the next phase loads 2 s after the death";
    // Phase 3 loads no scene at this point; its time scale has dropped to 0.2 instead, while
    // phases 1 and 2 keep normal time.
    EXPECT_FLOAT_EQ(w.time().timeScale, c.tunnel ? 1.f : 0.2f);
    EXPECT_FLOAT_EQ(StaticVal::RoadSpeed, 80.f) << "until the next phase starts";
}

INSTANTIATE_TEST_SUITE_P(Boss3Phases, Boss3Death,
                         ::testing::Values(DeathCase{"Boss_3_Phase_1", "Boss_3_Phase_1_Behav", "dead", true},
                                           DeathCase{"Boss_3_Phase_2", "Boss_3_Phase_2_Behav", "dead", true},
                                           DeathCase{"Boss_3_Phase_3", "Boss_3_Phase_2_Behav", "deadEnd", false}));

// Phase 3: 2 s after the death, 0.5 s of game time at 0.2 (2.5 s real), then the result panel
// 1 s later with time and pitch back to normal.
TEST_F(Boss3World, Phase3FinishesInSlowMotion) {
    Load(Boss3Stage(Boss3Object(300, {{{"type", "AudioSource"}}, {{"type", "Boss1_Audio"}, {"asource", Ref("Boss")}}}),
                    {}),
         "Boss_3_Phase_3");
    C<Boss_3_Stats>("Boss")->bossaudio = C<Boss1_Audio>("Boss");
    Frames(1);
    // 400 points against a health of 300 kill in one call, so the two clock readings that follow
    // are taken at the death itself and not some frames later.
    C<Boss_3_Stats>("Boss")->UpdateHealth(400);
    const double death = Now();
    const double deathReal = w.time().realTime;
    // The slow motion covers game time 2.0 to 2.5 after the death, so 2.05 falls just inside it.
    RunUntil(death + 2.05);
    EXPECT_FLOAT_EQ(w.time().timeScale, 0.2f);
    EXPECT_FLOAT_EQ(C<AudioSource>("Boss")->pitch, 0.2f);
    while (Count("boss_level_finish") == 0 && Now() < death + 6) Frames(1);
    ASSERT_EQ(Count("boss_level_finish"), 1);
    const Json finish = Events("boss_level_finish")[0];
    // Game time adds up to 2 + 0.5 + 1 = 3.5 s. The real-time check below counts the middle part
    // as 0.5 / 0.2 = 2.5 s, giving 5.5 s, so the two together pin down both the length and the
    // rate of the slow motion.
    EXPECT_NEAR(finish["t"].get<double>() - death, 3.5, 3 * kFrame);
    EXPECT_NEAR(w.time().realTime - deathReal, 2 + 2.5 + 1.0, 4 * kFrame);
    // Scale and pitch are read from the event, not from the world, so they must already be back to
    // normal when the finish is recorded.
    EXPECT_EQ(finish["timeScale"], 1.0);
    EXPECT_EQ(finish["pitch"], 1.0);
}

// ---- the gun ----

Json GunScene(bool pool = true, int nozzles = 3) {
    Json nozzleRefs = Json::array();
    Json nozzleObjs = Json::array();
    for (int i = 0; i < nozzles; ++i) {
        const std::string n = "N" + std::to_string(i);
        nozzleRefs.push_back(Ref("Boss/" + n));
        // Three nozzles stand at x = -2, 0 and 2. The different x values let a test tell which
        // nozzle a bullet left from.
        nozzleObjs.push_back(At(Obj(n), float(i) * 2 - 2, 1, -3));
    }
    Json gun = {{"type", "Boss_3_Normal_Shoot"}, {"nozzleShot", nozzleRefs}};
    if (pool) {
        gun["bullet"] = "boss3_bullet";
        gun["bulletParent"] = Ref("Pool");
    }
    return Boss3Stage(Boss3Object(300, {gun}, nozzleObjs), {At(Obj("Pool"), 0, 0, 0)});
}

// Gives the nozzle index of each recorded volley in firing order, taken from the whole trace so
// far.
std::vector<int> VolleyNozzles() {
    std::vector<int> out;
    for (const Json& e : Boss3World::Events("boss_volley")) out.push_back(e["nozzle"].get<int>());
    return out;
}

// The scene's pool object has no children, so the full count of kPoolSize must come from the gun.
// The bullets have to start inactive, since an active one counts as in flight and is passed over.
TEST_F(Boss3World, GunFillsItsPoolBeforeTheFirstFrame) {
    Load(GunScene(), "Boss_3_Phase_1");
    Frames(1);
    EXPECT_EQ(O("Pool")->childCount(), Boss_3_Normal_Shoot::kPoolSize);
    for (GameObject* b : O("Pool")->children()) EXPECT_FALSE(b->activeSelf());
}

// With (1, 5, 5) the volleys come 1, 2, 3 and 4 s after the start, the burst stops at 5 s, the
// pause lasts until 10 s and the next volley is due at 11 s. Had the second call taken over, the
// first volley would not wait the full second.
TEST_F(Boss3World, GunBurstsFourVolleysThenPausesAndIgnoresASecondStart) {
    Load(GunScene(), "Boss_3_Phase_1");
    Frames(1);
    auto* gun = C<Boss_3_Normal_Shoot>("Boss");
    const double t0 = Now();
    gun->startShoot(1, 5, 5);
    gun->startShoot(0.25f, 1, 1); // a later phase's call while the cycle runs changes nothing
    RunUntil(t0 + 4.5);
    const auto volleys = Events("boss_volley");
    ASSERT_EQ(volleys.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(volleys[size_t(i)]["t"].get<double>() - t0, 1.0 + i, 2 * kFrame);
    RunUntil(t0 + 10.5);
    EXPECT_LE(Count("boss_volley"), 5) << "the pause of 5 s (a volley at the stop itself may or may not run)";
    // Counted afresh after the pause, so the check below holds whether or not a volley ran at the
    // 5 s stop.
    const int before = Count("boss_volley");
    RunUntil(t0 + 11.2);
    EXPECT_EQ(Count("boss_volley"), before + 1) << "the next burst starts 1 s after the pause";
}

TEST_F(Boss3World, GunTakesItsNozzlesInTurn) {
    Load(GunScene(), "Boss_3_Phase_1");
    Frames(1);
    auto* gun = C<Boss_3_Normal_Shoot>("Boss");
    EXPECT_FALSE(gun->AllAtTheSameTime()) << "no phase behaviour says otherwise";
    // Five direct calls over three nozzles must wrap round after the third. No frame passes
    // between them, so none of the bullets can return to the pool, and five must be live at the
    // end.
    for (int i = 0; i < 5; ++i) gun->ShootBullet();
    EXPECT_EQ(VolleyNozzles(), (std::vector<int>{0, 1, 2, 0, 1}));
    int live = 0;
    for (GameObject* b : O("Pool")->children()) live += b->activeSelf();
    EXPECT_EQ(live, 5);
}

// The pool is searched from its first child for an inactive bullet, so the first shot takes child
// 0 and the second child 1. Comparing x shows the nozzle moving on as well, from N0 at -2 to N1 at
// 0.
TEST_F(Boss3World, GunFiresOnlyFreeBulletsFromEachNozzle) {
    Load(GunScene(), "Boss_3_Phase_1");
    Frames(1);
    auto* gun = C<Boss_3_Normal_Shoot>("Boss");
    GameObject* pool = O("Pool");
    gun->ShootBullet();
    GameObject* first = pool->child(0);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_NEAR(first->position().x, O("Boss/N0")->position().x, 1e-5f);
    gun->ShootBullet();
    EXPECT_TRUE(pool->child(1)->activeSelf()) << "the active bullet is skipped";
    EXPECT_NEAR(pool->child(1)->position().x, O("Boss/N1")->position().x, 1e-5f);
}

TEST_F(Boss3World, DisabledGunStopsItsCycle) {
    Load(GunScene(), "Boss_3_Phase_1");
    Frames(1);
    auto* gun = C<Boss_3_Normal_Shoot>("Boss");
    gun->startShoot(1, 5, 5);
    RunUntil(Now() + 2.5);
    gun->SetEnabled(false);
    const int n = Count("boss_volley");
    // By 2.5 s the volleys of 1 and 2 s have run. The further 15 s span the rest of this burst,
    // the pause and the next burst from 11 s, so a cycle that survived the disabling would add
    // volleys.
    RunUntil(Now() + 15);
    EXPECT_EQ(Count("boss_volley"), n);
}

// ---- the launcher ----

Json LauncherScene(bool aoe, bool shipStats = false) {
    // the ship comes first, as in the game's scenes: the launcher finds it as it is created
    Json ship = At(Tagged(Obj("Player"), "Player"), 0, -3.2f, 0);
    if (shipStats) ship["components"] = {{{"type", "Player_Stats"}, {"Boss3", true}, {"Boss", Ref("Boss")}}};
    // The special shot starts inactive and untagged; the wind-up gives it its tag. "Look" and
    // "Blast" are the two children that an area shot swaps when it bursts.
    Json shot = Inactive(Tagged(Obj("Special",
                                    {{{"type", "MeshRenderer"}},
                                     {{"type", "BoxCollider"}, {"size", {1, 1, 1}}},
                                     {{"type", "BulletBehav"}, {"bulletNormal", false}, {"ParryAOE", aoe}}},
                                    {Obj("Look", {{{"type", "MeshRenderer"}}}), Inactive(Obj("Blast"))}),
                                "Untagged"));
    // With the boss at z = 30, launch point L1 lies at (2, 4, 27) in the world. The tests measure
    // their arcs from there.
    Json stage = Boss3Stage(At(Boss3Object(300,
                                           {{{"type", "Boss_3_Parry_Shoot"},
                                             {"angle", 10},
                                             {"ObjToThrow", Ref("Special")},
                                             {"playerOffsetZPOS", -1.5},
                                             {"BossShootOriginOBJ", {Ref("Boss/L0"), Ref("Boss/L1")}}}},
                                           {At(Obj("L0"), -3, 0, -2),
                                            At(Obj("L1", {}, {Obj("Nozzle", {{{"type", "Animator"}}})}), 2, 4, -3)}),
                               0, 0, 30),
                            {std::move(shot)});
    stage.insert(stage.begin(), std::move(ship));
    return stage;
}

// Loads the launcher scene through Make and keeps the component found after one frame. The pointer
// is null until Make has run, so each test calls that first.
class Boss3Launcher : public Boss3World {
protected:
    Boss_3_Parry_Shoot* launcher = nullptr;
    void Make(bool aoe = false, bool shipStats = false) {
        Load(LauncherScene(aoe, shipStats), "Boss_3_Phase_1");
        Frames(1);
        launcher = C<Boss_3_Parry_Shoot>("Boss");
    }
    std::vector<double> Times(const std::string& event, const std::string& kind = "") const {
        std::vector<double> out;
        for (const Json& e : Events(event))
            if (kind.empty() || e["kind"] == kind) out.push_back(e["t"].get<double>());
        return out;
    }
};

// With a period of 3 the wind-ups come at 3, 6 and 9 s and the throws at 5.5 and 8.5 s. The first
// shot lands at 6.5 s, after a flight of one second, and the second would land at 9.5 s, past the
// end of the run, so only one landing is required.
TEST_F(Boss3Launcher, ThrowsFromTheLastLaunchPointEveryPeriod) {
    Make();
    EXPECT_EQ(launcher->LaunchPoint(), O("Boss/L1"));
    const double t0 = Now();
    launcher->delayAttack(3);
    launcher->delayAttack(1); // ignored once started
    RunUntil(t0 + 9.2);
    const auto windups = Times("boss_attack", "special_windup");
    ASSERT_EQ(windups.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(windups[size_t(i)] - t0, 3.0 * (i + 1), 2 * kFrame);
    EXPECT_EQ(O("Special")->tag(), "Bullet_Boss_Special_1");
    const auto throws = Times("boss_throw");
    ASSERT_GE(throws.size(), 2u);
    EXPECT_NEAR(throws[0] - t0, 5.5, 2 * kFrame) << "2.5 s after the wind-up";
    const auto landings = Times("throw_missed");
    ASSERT_GE(landings.size(), 1u);
    EXPECT_NEAR(landings[0] - windups[1], 0.5, 2 * kFrame) << "lands after the next wind-up began";
}

// A period of 0 must leave the launcher unstarted, not repeating without a wait.
TEST_F(Boss3Launcher, PeriodOfZeroThrowsNothing) {
    Make();
    launcher->delayAttack(0);
    RunUntil(Now() + 8);
    EXPECT_EQ(Count("boss_throw"), 0);
    EXPECT_FALSE(launcher->Started());
}

TEST_F(Boss3Launcher, ArcLandsAtTheShipAndTheShotWaitsBehindTheBoss) {
    Make();
    GameObject* shot = O("Special");
    C<MeshRenderer>("Special")->SetEnabled(false); // as a missed throw leaves it
    const Vec3 ship = O("Player")->position();
    launcher->Launch(O("Player"));
    // The flight starts 2 units in front of the launch point along -z, at (2, 4, 25).
    const Vec3 start = O("Boss/L1")->position() + Vec3(0, 0, -2);
    EXPECT_TRUE(shot->activeSelf());
    EXPECT_TRUE(C<MeshRenderer>("Special")->enabled()) << "every throw is seen";
    O("Player")->SetPosition(Vec3(3.2f, 0, 0)); // the flight does not follow the ship
    float peak = -1e9f;
    while (Count("throw_missed") == 0 && Now() < 3) {
        // Height is measured against the middle of the straight line from start to ship, whose y
        // is (4 - 3.2) / 2 = 0.4. An angle of 10 thus puts the top of the arc near y = 10.4.
        peak = std::max(peak, shot->position().y - Lerp(start, ship, 0.5f).y);
        Frames(1);
    }
    EXPECT_NEAR(peak, 10.f, 0.3f) << "the lift at mid-flight is the launcher's angle";
    EXPECT_FALSE(shot->activeSelf());
    EXPECT_FALSE(C<MeshRenderer>("Special")->enabled());
    // The landed shot is parked 5 units from the boss along -z, at z = 25, not left where it came
    // down.
    EXPECT_NEAR(shot->position().z, O("Boss")->position().z - 5, 1e-4f);
    const Json thrown = Events("boss_throw")[0];
    EXPECT_NEAR(thrown["x"].get<float>(), ship.x, 1e-4f);
    EXPECT_NEAR(thrown["z"].get<float>(), ship.z - 1.5f, 1e-4f) << "the landing is offset along z";
}

// The shot object is used again for later throws, so the burst has to undo its own changes: the
// look, the collider and the blast must all be back as they were once the shot is hidden.
TEST_F(Boss3Launcher, AreaShotBurstsForAMomentBeforeItGoes) {
    Make(true);
    launcher->Launch(O("Player"));
    while (Now() < 1.2 && O("Boss")->position().z > 0 && !O("Special/Blast")->activeSelf()) Frames(1);
    const double burst = Now();
    EXPECT_TRUE(O("Special/Blast")->activeSelf());
    EXPECT_FALSE(O("Special/Look")->activeSelf());
    EXPECT_FALSE(C<BoxCollider>("Special")->enabled());
    EXPECT_TRUE(O("Special")->activeSelf());
    RunUntil(burst + 0.4);
    EXPECT_FALSE(O("Special")->activeSelf());
    EXPECT_FALSE(O("Special/Blast")->activeSelf());
    EXPECT_TRUE(O("Special/Look")->activeSelf());
    EXPECT_TRUE(C<BoxCollider>("Special")->enabled());
}

// The ship's raised shield meets the shot: the launcher stops flying it and it stays put.
TEST_F(Boss3Launcher, ShipsCatchStopsTheFlight) {
    Make(false, true);
    O("Special")->SetTag("Bullet_Boss_Special_1"); // as the wind-up tags it
    launcher->Launch(O("Player"));
    // Twenty frames are a third of a second, well inside the one-second flight, so the shot is
    // still in the air when the shield meets it.
    Frames(20);
    auto* stats = C<Player_Stats>("Player");
    stats->ParryActivate = true;
    stats->OnContactEnter(O("Special"));
    const Vec3 caught = O("Special")->position();
    // In ten more frames a flying shot would cover about a sixth of its path, so an unchanged
    // position shows that the launcher has let go of it.
    Frames(10);
    ASSERT_EQ(Count("parry"), 1);
    EXPECT_EQ(Events("parry")[0]["launcher"], "Boss_3_Parry_Shoot");
    EXPECT_EQ(Count("throw_caught"), 1);
    EXPECT_NEAR(glm::distance(O("Special")->position(), caught), 0.f, 1e-5f);
    EXPECT_TRUE(O("Special")->activeSelf());
}

} // namespace
} // namespace rf::boss3test
