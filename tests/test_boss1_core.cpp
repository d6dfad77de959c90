// Boss 1's health, hit volumes and the end of its phases.
#include "test_boss1_fixture.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss1/Boss1_Phase3_Additional_Behav.hpp"
#include "bosses/boss1/Boss_1_Alpha_Behav.hpp"
#include "bosses/boss1/Boss_1_Alpha_Damage_Detector.hpp"
#include "bosses/boss1/Boss_1_Phase_2_Additional_Behav.hpp"
#include "stage/RoadParentScript.hpp"

namespace rf::boss1test {
namespace {

// A boss with its bar, one open volume and one shield volume named "3", and a shot to hit with.
Json HitScene(float health) {
    // Body and "3" differ only in ShieldDamage, so a different outcome comes from that flag. The
    // shot waits at depth -40, away from both, because the tests that use this scene report the
    // contact themselves.
    return Json::array({
        Obj("Bar", {{{"type", "Image"}}}),
        Obj("Boss",
            {{{"type", "Boss_1_Alpha_Behav"},
              {"health", health},
              {"healthBar", Ref("Bar")},
              {"RendererBoss", Ref("Boss/Body")},
              {"MaterialNormal", "plain"},
              {"MaterialDamage", "hit"}}},
            {Obj("Body",
                 {{{"type", "MeshRenderer"}}, {{"type", "Boss_1_Alpha_Damage_Detector"}, {"BossBehav", Ref("Boss")}}}),
             Obj("3",
                 {{{"type", "Boss_1_Alpha_Damage_Detector"}, {"BossBehav", Ref("Boss")}, {"ShieldDamage", true}}})}),
        At(Obj("Shot", {{{"type", "BulletBehav"}, {"bulletNormal", false}}}), 0, 0, -40),
    });
}

// The tag decides the base damage and cpd adjusts it. In the cases below a plain bullet takes cpd
// points but at least 1, and a returned object takes 14 + cpd.
struct BarCase {
    const char* tag;
    float cpd;
    float removed; // share of the bar per hit, with health 500
};

class Boss1Bar : public Boss1World, public ::testing::WithParamInterface<BarCase> {};

TEST_P(Boss1Bar, EachHitRemovesItsDamageOverHealth) {
    const BarCase& c = GetParam();
    Load(HitScene(500));
    StaticVal::cpd = c.cpd;
    GameObject* shot = O("Shot");
    auto* body = C<Boss_1_Alpha_Damage_Detector>("Boss/Body");
    // Three hits show that the damage adds up: with 16 points of 500 the bar goes 0.968, 0.936,
    // 0.904.
    for (int i = 1; i <= 3; ++i) {
        // Both lines are needed on each round: a hit switches the shot off, and a returned object
        // also loses its tag to one that the detector ignores.
        shot->SetTag(c.tag);
        shot->SetActive(true);
        body->OnContactEnter(shot);
        EXPECT_FALSE(shot->activeSelf()) << "the detector takes the shot out of play";
        EXPECT_NEAR(C<Image>("Bar")->fillAmount(), 1.f - float(i) * c.removed, 1e-5f);
    }
    EXPECT_EQ(C<MeshRenderer>("Boss/Body")->material.name, "hit");
    if (std::string(c.tag) == "PlayerBulletSuccessParry") {
        EXPECT_EQ(shot->tag(), "Bullet_Boss_Special_1") << "a returned object goes back to the boss";
    }
    // No frame runs between the hits, so they all fall at the same game time and 0.25 s is already
    // past the 0.2 s flash.
    RunUntil(0.25);
    EXPECT_EQ(C<MeshRenderer>("Boss/Body")->material.name, "plain") << "the flash ends 0.2 s after the last hit";
}

INSTANTIATE_TEST_SUITE_P(Boss1Cases, Boss1Bar,
                         ::testing::Values(BarCase{"BulletNormal", 0, 1.f / 500}, BarCase{"BulletNormal", 2, 2.f / 500},
                                           BarCase{"BulletNormal", -3, 1.f / 500}, // no bonus still takes a point
                                           BarCase{"PlayerBulletSuccessParry", 0, 14.f / 500},
                                           BarCase{"PlayerBulletSuccessParry", 2, 16.f / 500}));

TEST_F(Boss1World, ShieldDeflectsBulletsAndOtherTagsAreIgnored) {
    Load(HitScene(500));
    GameObject* shot = O("Shot");
    auto* shield = C<Boss_1_Alpha_Damage_Detector>("Boss/3");
    shot->SetTag("BulletNormal");
    shield->OnContactEnter(shot);
    EXPECT_FALSE(shot->activeSelf());
    // None of these tags may do damage or use up the shot, not even the boss's own bullets and the
    // tag a returned object is given after its hit.
    for (const char* tag : {"Bullet_Boss_1", "Bullet_Boss_Special_1", "Player", "Untagged"}) {
        shot->SetTag(tag);
        shot->SetActive(true);
        C<Boss_1_Alpha_Damage_Detector>("Boss/Body")->OnContactEnter(shot);
        EXPECT_TRUE(shot->activeSelf()) << tag;
    }
    // The bar is checked once for everything above: neither the bullet on the shield nor the four
    // ignored tags took anything.
    EXPECT_FLOAT_EQ(C<Image>("Bar")->fillAmount(), 1.f);
}

// The end of a phase on real contacts: two of the ship's bullets reach the body in the same
// physics step, and both take the bar past 0.001.
TEST_F(Boss1World, TwoLethalHitsInOneStepEndThePhaseOnce) {
    Json bullet = Tagged(
        Obj("B", {{{"type", "SphereCollider"}, {"radius", 0.3}}, {{"type", "BulletBehav"}, {"bulletNormal", false}}}),
        "BulletNormal");
    // At health 500 a one-point hit removes 0.002, so the first brings the bar from 0.003 to about
    // 0.001 and the second finds the phase already lost. The body's box reaches 2 units to each
    // side, so both bullets, at x 1 and -1, start inside it without touching each other.
    Load(Json::array({
             Obj("GameManager", {{{"type", "_GameManager"}, {"delayTime", 3}}}),
             Obj("Bar", {{{"type", "Image"}, {"fillAmount", 0.003}}}),
             Obj("Boss",
                 {{{"type", "Boss_1_Alpha_Behav"},
                   {"health", 500},
                   {"healthBar", Ref("Bar")},
                   {"gamemanager", Ref("GameManager")}}},
                 {Obj("Body", {{{"type", "BoxCollider"}, {"size", {4, 4, 4}}},
                               {{"type", "Boss_1_Alpha_Damage_Detector"}, {"BossBehav", Ref("Boss")}}})}),
             At(Inactive(bullet), 1, 0, 0),
             At(Inactive(bullet), -1, 0, 0),
         }),
         "Boss_1_Phase_1");
    Frames(2);
    // Both bullets have the same name, and a lookup returns a single object, so the roots are
    // walked instead. Switching both on between the same two frames lets one physics step meet
    // both.
    for (GameObject* r : w.roots())
        if (r->name() == "B") r->SetActive(true);
    Frames(3);
    EXPECT_LE(C<Image>("Bar")->fillAmount(), 0.001f);
    // The second hit is still traced as damage, but the end of the phase and the score must come
    // only once, or the result would be submitted twice.
    EXPECT_EQ(Count("boss_damage"), 2);
    EXPECT_EQ(Count("boss_phase_end"), 1);
    EXPECT_EQ(Count("score_submitted"), 1);
    EXPECT_FALSE(C<Boss_1_Alpha_Behav>("Boss")->DoSpawnTunnel);
}

// Phase 2: a returned throw on shield "n" breaks it; shield "1" also uncovers a part of the boss.
class Boss1ShieldBreak : public Boss1World, public ::testing::WithParamInterface<int> {};

TEST_P(Boss1ShieldBreak, SetsTheNumberMovesTheGroupAndRemovesTheShield) {
    // The shield's name is its number: the same n names the child object and is the value expected
    // in the animator.
    const int n = GetParam();
    const std::string name = std::to_string(n);
    // Core starts inactive beside Hull, so the last check can tell whether the break uncovered it.
    // The group gets five positions, 0 to 4.
    Load(Json::array({
             Obj("Bar", {{{"type", "Image"}}}),
             Obj("BossPhase2",
                 {{{"type", "Animator"}, {"controller", "boss1_phase2.controller.json"}},
                  {{"type", "Boss_1_Alpha_Behav"}, {"healthBar", Ref("Bar")}, {"SelfAnimate", Ref("BossPhase2")}}},
                 {Obj("First"), Obj("Model", {}, {Obj("Body", {}, {Obj("Hull"), Inactive(Obj("Core"))})}),
                  Obj(name, {{{"type", "Boss_1_Alpha_Damage_Detector"},
                              {"BossBehav", Ref("BossPhase2")},
                              {"ShieldDamage", true}}})}),
             Obj("CecungukPhase2", {{{"type", "Boss_1_Phase_2_Additional_Behav"},
                                     {"MovePosition", {{0, 0, 10}, {0, 0, 11}, {0, 0, 12}, {0, 0, 13}, {0, 0, 14}}}}}),
             Tagged(Obj("Shot", {{{"type", "BulletBehav"}, {"bulletNormal", false}}}), "PlayerBulletSuccessParry"),
         }),
         "Boss_1_Phase_2");
    Frames(1);
    auto* anim = C<Animator>("BossPhase2");
    C<Boss_1_Alpha_Damage_Detector>("BossPhase2/" + name)->OnContactEnter(O("Shot"));
    const double hit = Now();
    EXPECT_EQ(anim->GetInteger("Phase2DeadVal"), n);
    EXPECT_FLOAT_EQ(C<Image>("Bar")->fillAmount(), 1.f) << "a shield takes the blow, not the boss";
    EXPECT_EQ(O("Shot")->tag(), "Bullet_Boss_Special_1");
    // The number stays in the animator for 0.8 s, then returns to 0 as the shield disappears. The
    // looks at 0.75 and 0.85 s bracket that moment.
    RunUntil(hit + 0.75);
    EXPECT_EQ(anim->GetInteger("Phase2DeadVal"), n);
    EXPECT_TRUE(O("BossPhase2/" + name)->activeSelf());
    RunUntil(hit + 0.85);
    EXPECT_EQ(anim->GetInteger("Phase2DeadVal"), 0);
    EXPECT_FALSE(O("BossPhase2/" + name)->activeSelf());
    EXPECT_EQ(C<Boss_1_Phase_2_Additional_Behav>("CecungukPhase2")->counter, 3);
    // Only moves to position 3 are counted, so a move to another position does not disturb the
    // check, while a second order for the same one fails it.
    int moves = 0;
    for (const Json& e : Events("minion_group_move")) moves += e["position"] == 3;
    EXPECT_EQ(moves, 1) << "the group heads for its next position once";
    EXPECT_EQ(O("BossPhase2/Model/Body/Core")->activeSelf(), n == 1);
}

// Shield 1 takes the path that uncovers Core, and shield 3 shows that the others leave it hidden.
INSTANTIATE_TEST_SUITE_P(Boss1Shields, Boss1ShieldBreak, ::testing::Values(1, 3));

// Phase 3: the minions die 0.2 s apart, then the slow-motion finish hands over to the result
// panel with time and pitch back to normal.
TEST_F(Boss1World, Phase3DeathKillsMinionsInTurnAndFinishesAtNormalSpeed) {
    // The references need the full path from the root, since the ring sits two levels down. Their
    // order in the list is the order of dying checked below.
    Json minions = Json::array();
    Json controllers = Json::array();
    for (int i = 0; i < 6; ++i) {
        minions.push_back(Obj("M" + std::to_string(i),
                              {{{"type", "Animator"}, {"controller", "boss1_minion.controller.json"}}},
                              {Inactive(Obj("Blast"))}));
        controllers.push_back(Ref("Boss1/BossPhase3/Ring/M" + std::to_string(i)));
    }
    Load(Json::array({
             Obj("Bar", {{{"type", "Image"}, {"fillAmount", 0.002}}}),
             Obj("Boss1",
                 {{{"type", "AudioSource"}},
                  {{"type", "Boss1_Audio"},
                   {"asource", Ref("Boss1")},
                   {"aclip", {nullptr, nullptr, nullptr, "x", "y", "z"}}}},
                 {Obj("BossPhase3",
                      {{{"type", "Boss_1_Alpha_Behav"},
                        {"healthBar", Ref("Bar")},
                        {"ExplosionDead", Ref("Boss1/BossPhase3/Dead")},
                        {"bossaudio", Ref("Boss1")}},
                       {{"type", "Boss1_Phase3_Additional_Behav"},
                        {"wormIdleController", controllers},
                        {"SpinParent", Ref("Boss1/BossPhase3/Ring")}}},
                      {Inactive(Obj("Final")), Obj("Ring", {}, minions), Inactive(Obj("Dead"))})}),
             Tagged(Obj("Shot", {{{"type", "BulletBehav"}, {"bulletNormal", false}}}), "BulletNormal"),
         }),
         "Boss_1_Phase_3");
    Frames(2);
    auto* boss = C<Boss_1_Alpha_Behav>("Boss1/BossPhase3");
    ASSERT_NE(boss, nullptr);
    // With the bar at 0.002 this one blow ends the phase. It is dealt directly, so t0 is exactly
    // the start of the chain of deaths and no physics step comes between.
    boss->UpdateHealth(5);
    const double t0 = Now();
    // Reads the trace afresh at each call, so the same name gives 1 death now and 6 later.
    auto deaths = [&] { return Events("minion_dead"); };
    ASSERT_EQ(deaths().size(), 1u) << "minion 0 dies at once";
    // Minion i dies at 0.2 * i, so the sixth is due at 1.0 s. At 1.1 s it is dead but not yet
    // gone, since it leaves only at 1.2 s.
    RunUntil(t0 + 1.1);
    ASSERT_EQ(deaths().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(deaths()[size_t(i)]["index"], i);
        // The deaths can only fall on frames, so each may be up to one frame off its time.
        EXPECT_NEAR(deaths()[size_t(i)]["t"].get<double>() - t0, 0.2 * i, kFrame + 1e-6);
    }
    EXPECT_FALSE(O("Boss1/BossPhase3/Ring/M0")->activeSelf()) << "gone 0.2 s after its blast";
    EXPECT_TRUE(O("Boss1/BossPhase3/Ring/M5")->activeSelf());
    EXPECT_TRUE(O("Boss1/BossPhase3/Ring/M5/Blast")->activeSelf());
    EXPECT_FALSE(O("Boss1/BossPhase3/Final")->activeSelf());
    RunUntil(t0 + 1.2 + 2 * kFrame);
    EXPECT_TRUE(O("Boss1/BossPhase3/Final")->activeSelf()) << "the boss's first child, 0.2 s after the sixth";
    EXPECT_TRUE(C<Animator>("Boss1/BossPhase3/Ring/M5")->GetBool("dead"));

    // the death clip's event
    boss->AnimationDeadTriggerPhase3();
    // Game time and real time part ways during the slow motion, so both are noted here and
    // compared separately at the end.
    const double slow = Now();
    const double slowReal = w.time().realTime;
    EXPECT_TRUE(O("Boss1/BossPhase3/Dead")->activeSelf());
    // The slowdown is checked after one more frame, not straight after the call. The sound's pitch
    // has to drop together with the time scale.
    Frames(1);
    EXPECT_FLOAT_EQ(w.time().timeScale, 0.2f);
    EXPECT_FLOAT_EQ(C<AudioSource>("Boss1")->pitch, 0.2f);
    while (Count("boss_level_finish") == 0 && Now() < slow + 5) Frames(1);
    ASSERT_EQ(Count("boss_level_finish"), 1);
    const Json finish = Events("boss_level_finish")[0];
    // 1.5 s of game time is 0.5 s slowed and 1.0 s at normal speed. In real time that is 0.5 / 0.2
    // = 2.5 s plus 1.0 s, or 3.5 s in all.
    EXPECT_NEAR(finish["t"].get<double>() - slow, 1.5, 2 * kFrame);
    EXPECT_NEAR(w.time().realTime - slowReal, 2.5 + 1.0, 3 * kFrame) << "0.5 s of game time at 0.2 is 2.5 s";
    // Both values come from the finish event itself, so they show the speed at the moment of the
    // handover and not some frames later.
    EXPECT_EQ(finish["timeScale"], 1.0);
    EXPECT_EQ(finish["pitch"], 1.0);
    EXPECT_TRUE(boss->deadMove);
}

// The boss here has no ExplosionDead, and without it the clip's event must start neither the slow
// motion nor the finish. Were time slowed with no finish to follow, nothing in this scene would
// show it returning to normal.
TEST_F(Boss1World, Phase3WithoutDeathBlastNeverSlowsDown) {
    Load(Json::array({Obj("BossPhase3", {{{"type", "Boss_1_Alpha_Behav"}}})}), "Boss_1_Phase_3");
    Frames(1);
    C<Boss_1_Alpha_Behav>("BossPhase3")->AnimationDeadTriggerPhase3();
    RunUntil(3);
    EXPECT_FLOAT_EQ(w.time().timeScale, 1.f);
    EXPECT_EQ(Count("boss_level_finish"), 0);
}

// The end of phases 1 and 2: the tail dies, the boss drives off, and 2 s later the road gets
// its tunnel.
TEST_F(Boss1World, DeathAnimationRaisesTheTunnelTwoSecondsLater) {
    Load(Json::array({
             Obj("Road", {{{"type", "RoadParentScript"}}}),
             Obj("Boss",
                 {{{"type", "Boss_1_Alpha_Behav"},
                   {"roadParentScript", Ref("Road")},
                   {"TailAnimate", Ref("Boss/Tail")}}},
                 {Obj("Tail", {{{"type", "Animator"}, {"controller", "boss1_tail.controller.json"}}})}),
         }),
         "Boss_1_Phase_2");
    Frames(1);
    auto* boss = C<Boss_1_Alpha_Behav>("Boss");
    boss->AnimationDeadTrigger();
    const double t0 = Now();
    EXPECT_TRUE(C<Animator>("Boss/Tail")->GetBool("dead"));
    RunUntil(t0 + 1.9);
    auto* road = C<RoadParentScript>("Road");
    EXPECT_FALSE(road->StartTunnel || road->SpawnTunnel);
    // The boss starts at depth 0, so its depth is simply speed times elapsed time. The tolerance
    // of 1 unit leaves room for movement in whole steps.
    EXPECT_NEAR(O("Boss")->position().z, StaticVal::RoadSpeed * (Now() - t0), 1.0) << "drives off at road speed";
    RunUntil(t0 + 2.05);
    // Both flags are needed for the tunnel, and neither may be up at 1.9 s.
    EXPECT_TRUE(road->StartTunnel && road->SpawnTunnel);
}

// Phase 1's entrance: the first run plays it (its clip starts the attacks); a retry in the same
// run skips it and the first pick comes 5 s after the start.
struct EntranceCase {
    // This goes into StaticVal::spawnBuilding and stands for an earlier start in the same run,
    // while replay is what the animator is then expected to hold.
    bool openingPlayed;
    bool replay;
    // Seconds of game time from the start of the scene, not from the end of the entrance.
    double firstPick;
};

class Boss1Entrance : public Boss1World, public ::testing::WithParamInterface<EntranceCase> {};

TEST_P(Boss1Entrance, FirstPickComesAfterTheEntranceOrAtFiveSeconds) {
    const EntranceCase& c = GetParam();
    // Set before the load, because the animator's flags are checked right after it, before the
    // test runs a frame of its own.
    StaticVal::spawnBuilding = c.openingPlayed;
    Load(Json::array({Obj("Boss", {{{"type", "Animator"}, {"controller", "boss1_phase1.controller.json"}},
                                   {{"type", "Boss_1_Alpha_Behav"}, {"SelfAnimate", Ref("Boss")}},
                                   {{"type", "Boss1_Shoot_Behav"}}})}),
         "Boss_1_Phase_1");
    auto* anim = C<Animator>("Boss");
    EXPECT_TRUE(anim->GetBool("Phase 1"));
    EXPECT_EQ(anim->GetBool("replay"), c.replay);
    // Returns the time of the first attack event whose kind begins with "pick_", or -1 if there is
    // none yet. That is why a value below 0 means that nothing was picked.
    auto picked = [] {
        for (const Json& e : Events("boss_attack"))
            if (e["kind"].get<std::string>().rfind("pick_", 0) == 0) return e["t"].get<double>();
        return -1.0;
    };
    // The look 0.1 s early catches a pick that comes too soon, and the later one gives the exact
    // time to compare.
    RunUntil(c.firstPick - 0.1);
    EXPECT_LT(picked(), 0);
    RunUntil(c.firstPick + 0.1);
    EXPECT_NEAR(picked(), c.firstPick, 2 * kFrame);
}

// With the entrance, the clip ends at 4.4 s and the wait of 5 s begins there, so the first pick is
// due at 9.4 s. A retry starts waiting at 0 and picks at 5 s.
INSTANTIATE_TEST_SUITE_P(Boss1Runs, Boss1Entrance,
                         ::testing::Values(EntranceCase{false, false, 4.4 + 5.0}, // StartAttack at the clip's end
                                           EntranceCase{true, true, 5.0}));

} // namespace
} // namespace rf::boss1test
