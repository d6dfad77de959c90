// Boss 2's phases 2 and 3: the walk, the choice of attack, the pattern with its thrown shots, the
// mortar, the faint after a returned shot, the normal-shot loop and the scatter of phase 3, and
// what the death stops.
#include "bosses/boss2/Boss_2_DamageDetector.hpp"
#include "bosses/boss2/Boss_2_NormalShoot.hpp"
#include "bosses/boss2/Boss_2_ParryableShot.hpp"
#include "bosses/boss2/Boss_2_Phase_2_Behav.hpp"
#include "bosses/boss2/Boss_2_Phase_3_Behav.hpp"
#include "bosses/boss2/Boss_2_Stats.hpp"
#include "platform/project.hpp"
#include "platform/shots.hpp"

#include "test_boss1_fixture.hpp"
#include <functional>

#include <set>

// A namespace of its own keeps these helpers apart from the other boss tests' in a unity batch.
namespace rf::boss1test::boss2phases {
namespace {

Json SpecialShots(int n) {
    Json pool = Json::array();
    for (int i = 0; i < n; ++i)
        pool.push_back(Inactive(Obj("S" + std::to_string(i), {{{"type", "SphereCollider"}, {"radius", 0.5}},
                                                              {{"type", "MeshRenderer"}, {"mesh", "sphere"}}})));
    return Obj("Shots", Json::array(), pool);
}

// A hit volume of the boss at `path`'s child `name`.
Json Volume(const std::string& name, bool armoured) {
    return Obj(name,
               {{{"type", "BoxCollider"}, {"layer", "Boss"}, {"size", {3, 3, 3}}},
                {{"type", "Boss_2_DamageDetector"}, {"BossStat", Ref("Vozivudev/Boss")}, {"ShieldDamage", armoured}}});
}

// Phase 2's boss at z 38 under its sound player with its stats, an open and an armoured volume,
// two package controllers firing into a pool, a pool of three special shots.
Json Phase2Scene(int delay = 3) {
    auto controller = [](const std::string& name) {
        return Inactive(Obj(name, {{{"type", "ShotController"}, {"pool", Ref("Pattern")}, {"interval", 0.5}}}));
    };
    return Json::array({
        Obj("GameManager", {{{"type", "_GameManager"}, {"delayTime", delay}}}),
        At(Tagged(Obj("Player"), "Player"), 0, -3.2f, 0),
        Obj("Pattern", {{{"type", "ShotPool"}}}),
        Obj("Patterns", Json::array(), {controller("P0"), controller("P1")}),
        SpecialShots(3),
        Obj("Bar", {{{"type", "Image"}}}),
        Obj("Vozivudev",
            {{{"type", "AudioSource"}},
             {{"type", "Boss1_Audio"}, {"asource", Ref("Vozivudev")}, {"aclip", {"arrival"}}}},
            {At(Obj("Boss",
                    {{{"type", "Animator"}, {"controller", "boss2_phase2.controller.json"}},
                     {{"type", "Boss_2_Stats"},
                      {"health", 300},
                      {"bossBehav2", Ref("Vozivudev/Boss")},
                      {"healthBar", Ref("Bar")},
                      {"gamemanager", Ref("GameManager")},
                      {"SelfAnimate", Ref("Vozivudev/Boss")}},
                     {{"type", "Boss_2_Phase_2_Behav"},
                      {"gamemanager", Ref("GameManager")},
                      {"parryShotBehav", Ref("Vozivudev/Boss")},
                      {"touhouAttackOBJ", {Ref("Patterns/P0"), Ref("Patterns/P1")}},
                      {"touhouAttackWeight", {2, 2}}},
                     {{"type", "Boss_2_ParryableShot"},
                      {"ObjToThrowOBJS", {Ref("Shots/S0"), Ref("Shots/S1"), Ref("Shots/S2")}},
                      {"BossShootOriginOBJ", {Ref("Vozivudev/Boss/Mortar")}}}},
                    {At(Obj("Mortar"), 0, 3, 0), Volume("Core", false), Volume("Pod", true)}),
                0, 0, 38)}),
    });
}

class Boss2Phase2 : public Boss1World {
protected:
    Boss_2_Phase_2_Behav* boss = nullptr;
    Animator* anim = nullptr;
    void Make(int delay = 3) {
        Load(Phase2Scene(delay), "Boss_2_Phase_2");
        Frames(1);
        boss = C<Boss_2_Phase_2_Behav>("Vozivudev/Boss");
        anim = C<Animator>("Vozivudev/Boss");
    }
    bool Bool(const char* name) const { return anim->GetBool(name); }
    int ShownPatterns() const { return O("Patterns/P0")->activeSelf() + O("Patterns/P1")->activeSelf(); }
    double Next(const std::string& event, double after) {
        for (const Json& e : Events(event))
            if (e["t"].get<double>() > after + 1e-9) return e["t"].get<double>();
        return -1;
    }
};

TEST_F(Boss2Phase2, TheEntranceSoundPlaysOnTheNextFrame) {
    Make();
    Frames(1);
    const auto sounds = Events("sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0]["clip"], "arrival");
}

// The first attack, 3 s after the opening, is a pattern whatever the draws: 1.5 s of wind-up,
// then one controller shown and firing.
TEST_F(Boss2Phase2, TheFirstAttackIsAlwaysAPattern) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        GlobalRandom().Seed(seed);
        const double start = Now();
        Make();
        RunUntil(start + 6.05);
        EXPECT_FALSE(boss->Attacking()) << "no attack before delayTime + 3 s, seed " << seed;
        RunUntil(start + 7.05);
        const auto attacks = Events("boss_attack");
        ASSERT_EQ(attacks.size(), 1u) << "seed " << seed;
        EXPECT_EQ(attacks[0]["kind"], "pattern");
        EXPECT_TRUE(Bool("attack"));
        EXPECT_FALSE(Bool("attack_mortar"));
        EXPECT_EQ(boss->counter, 1);
        EXPECT_EQ(ShownPatterns(), 0) << "still winding up";
        RunUntil(Now() + 1.5);
        EXPECT_EQ(ShownPatterns(), 1);
        w.ClearScene();
        ClearTrace();
    }
}

// The attack a walk tick chooses by the patterns since the last mortar: a pattern after a mortar,
// either after one or two, always the mortar after three (which resets the count).
TEST_F(Boss2Phase2, TheCounterDecidesBetweenPatternAndMortar) {
    struct Case {
        int counter;
        std::set<std::string> kinds;
    };
    Make(100);
    for (const Case& c : {Case{0, {"pattern"}}, Case{1, {"pattern", "mortar"}}, Case{2, {"pattern", "mortar"}},
                          Case{3, {"mortar"}}, Case{5, {"mortar"}}}) {
        std::set<std::string> seen;
        for (int i = 0; i < 60; ++i) {
            boss->StopGetParry(); // back to walking, nothing pending
            anim->SetBool("attack_mortar", false);
            boss->counter = c.counter;
            boss->initiateEnableAttack();
            boss->initiateMovement();
            const bool mortar = Bool("attack_mortar");
            EXPECT_NE(mortar, Bool("attack"));
            EXPECT_EQ(boss->counter, mortar ? 0 : c.counter + 1);
            EXPECT_FALSE(boss->CanAttack());
            seen.insert(mortar ? "mortar" : "pattern");
        }
        EXPECT_EQ(seen, c.kinds) << "counter " << c.counter;
    }
}

// The mortar: 1 s of wind-up, one shot at the ship, walking again 3 s + 1 s later, the next attack
// allowed 6 s after that.
TEST_F(Boss2Phase2, TheMortarThrowsOneShotAndWalksOn) {
    Make(100);
    boss->counter = 3;
    boss->initiateEnableAttack();
    const double t0 = Now();
    boss->initiateMovement();
    EXPECT_TRUE(Bool("attack_mortar"));
    RunUntil(t0 + 0.95);
    EXPECT_TRUE(Events("boss_throw").empty());
    RunUntil(t0 + 1.05);
    ASSERT_EQ(Events("boss_throw").size(), 1u);
    EXPECT_EQ(Events("boss_throw")[0]["val"], 0);
    EXPECT_FALSE(Bool("attack_mortar"));
    EXPECT_TRUE(boss->Attacking());
    RunUntil(t0 + 4.05);
    EXPECT_FALSE(boss->Attacking());
    EXPECT_TRUE(boss->IsScheduled("initiateMovement"));
    EXPECT_TRUE(boss->IsScheduled("initiateEnableAttack"));
    RunUntil(t0 + 9.95);
    EXPECT_FALSE(boss->CanAttack());
    RunUntil(t0 + 10.05);
    EXPECT_TRUE(boss->CanAttack());
}

// A pattern's thrown shots: three chances 2.5 s apart, and a late chance still throws after the
// pattern has stopped (5 s with min = max - 1 = 5).
TEST_F(Boss2Phase2, APatternThrowsAtItsChancesEvenAfterItEnds) {
    Make(100);
    boss->weightForParry = 10; // every chance throws
    boss->minTouhouTimer = 5;
    boss->maxTouhouTimer = 6;
    const double t0 = Now();
    boss->AttackTouhou();
    EXPECT_EQ(ShownPatterns(), 1);
    RunUntil(t0 + 8);
    std::vector<double> at;
    for (const Json& e : Events("boss_throw")) at.push_back(e["t"].get<double>() - t0);
    ASSERT_EQ(at.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[size_t(i)], 2.5 * (i + 1), 2 * kFrame);
    EXPECT_EQ(ShownPatterns(), 0) << "stopped at 5 s";
}

// A returned shot during a pattern: fainted for 3 s (no walking, the pattern still running), the
// pattern's pending throws dropped, the pattern stopped at the faint's end, walking 2 s + 1 s later.
TEST_F(Boss2Phase2, AFaintDuringAPatternHoldsTheBossThreeSeconds) {
    Make(100);
    boss->weightForParry = 10;
    boss->AttackTouhou();
    boss->Move = 1;
    RunUntil(Now() + 1.0);
    const double hit = Now();
    const float x = O("Vozivudev/Boss")->position().x;
    boss->GotAttackedParryFaint();
    EXPECT_TRUE(Bool("fainted"));
    EXPECT_FALSE(Bool("attack"));
    RunUntil(hit + 2.95);
    EXPECT_TRUE(Bool("fainted"));
    EXPECT_EQ(ShownPatterns(), 1) << "the pattern goes on through the faint";
    EXPECT_EQ(O("Vozivudev/Boss")->position().x, x) << "a fainted boss does not walk";
    RunUntil(hit + 3.05);
    EXPECT_FALSE(Bool("fainted"));
    EXPECT_EQ(ShownPatterns(), 0);
    RunUntil(hit + 8);
    EXPECT_TRUE(Events("boss_throw").empty()) << "the throws planned for 2.5 s and on were dropped";
    EXPECT_LT(Next("boss_attack", hit), 0) << "the next attack is allowed 6 s after the walk resumes";
    EXPECT_TRUE(boss->IsScheduled("initiateMovement"));
}

// The walk at the road's edge: from x 4.5 toward 5 at 2 units/s; the first frame at 4.7 or beyond
// turns round without moving, and the walk bools stay as the tick set them.
TEST_F(Boss2Phase2, AWalkTurnsRoundAtTheEdge) {
    Make(100);
    GameObject* b = O("Vozivudev/Boss");
    b->SetPosition(Vec3(4.5f, 0, 38));
    boss->Move = 1;
    anim->SetBool("moveRight", true);
    float last = b->position().x;
    int frames = 0;
    while (boss->Move == 1 && frames < 60) {
        last = b->position().x;
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(boss->Move, 2);
    EXPECT_GE(last, 4.7f);
    EXPECT_EQ(b->position().x, last) << "the turning frame does not move";
    EXPECT_NEAR(frames, 7, 1) << "0.2 units at 2 units/s, then the turn";
    EXPECT_TRUE(Bool("moveRight"));
    Frames(1);
    EXPECT_LT(b->position().x, last);
}

// A returned shot on the boss's volumes: the open one faints it while it lives; the blow that
// empties the bar ends the phase instead; armour takes nothing and faints nothing.
TEST_F(Boss2Phase2, AReturnedShotFaintsTheBossOnlyWhileItLives) {
    struct Case {
        const char* volume;
        float fillBefore;
        bool faints, dies;
    };
    for (const Case c : {Case{"Core", 1.f, true, false}, Case{"Core", 14.f / 300 - 1e-4f, false, true},
                         Case{"Core", 0.02f, false, true}, Case{"Pod", 1.f, false, false}}) {
        Make(100);
        C<Image>("Bar")->SetFillAmount(c.fillBefore);
        GameObject* shot = O("Shots/S0");
        shot->SetTag("PlayerBulletSuccessParry");
        shot->SetActive(true);
        C<Boss_2_DamageDetector>("Vozivudev/Boss/" + std::string(c.volume))->OnContactEnter(shot);
        EXPECT_FALSE(shot->activeSelf());
        EXPECT_EQ(shot->tag(), "Bullet_Boss_Special_1");
        EXPECT_EQ(Bool("fainted"), c.faints) << c.volume << " " << c.fillBefore;
        EXPECT_EQ(Bool("dead"), c.dies);
        EXPECT_EQ(boss->enabled(), !c.dies) << "the death stops the phase";
        EXPECT_EQ(Count("score_submitted"), c.dies ? 1 : 0);
        if (c.faints) {
            RunUntil(Now() + 2.95);
            EXPECT_TRUE(Bool("fainted"));
            RunUntil(Now() + 0.1);
            EXPECT_FALSE(Bool("fainted")) << "3 s";
        }
        w.ClearScene();
        ClearTrace();
    }
}

TEST_F(Boss2Phase2, StopEverythingEndsTheFight) {
    Make();
    RunUntil(8.6); // a pattern is running
    ASSERT_EQ(ShownPatterns(), 1);
    boss->StopEverything();
    EXPECT_EQ(ShownPatterns(), 0);
    EXPECT_FALSE(boss->enabled());
    EXPECT_FALSE(C<Boss_2_ParryableShot>("Vozivudev/Boss")->enabled());
    const int attacks = Count("boss_attack");
    RunUntil(30);
    EXPECT_EQ(Count("boss_attack"), attacks);
    EXPECT_EQ(Count("boss_throw"), 0);
}

// Phase 3's boss: the gun with three muzzles and a pool, the launcher with two bursting shots.
struct Phase3Spec {
    int weights[4] = {1, 1, 1, 1};
    int delayNormalShoot = 1;
    int linger = 3;
    int minShots = 1, maxShots = 2;
};

Json Phase3Scene(const Phase3Spec& p = {}) {
    Json shots = Json::array();
    for (int i = 0; i < 3; ++i) {
        const std::string n = "S" + std::to_string(i);
        shots.push_back(Inactive(Obj(
            n,
            {{{"type", "SphereCollider"}, {"radius", 0.5}},
             {{"type", "MeshRenderer"}, {"mesh", "sphere"}},
             {{"type", "Boss_2_Phase_3_SpecBullet"}, {"BulletRandomSpread", Ref("Shots/" + n + "/Spread")}}},
            {Inactive(Obj("Spread", {{{"type", "ShotController"}, {"kind", "Scatter"}, {"pool", Ref("Burst")}}}))})));
    }
    Json muzzles = Json::array(), refs = Json::array();
    for (int i = 0; i < 3; ++i) {
        muzzles.push_back(At(Obj("M" + std::to_string(i)), float(i) - 1, 0, -2));
        refs.push_back(Ref("Vozivudev/Boss/M" + std::to_string(i)));
    }
    Json children = muzzles;
    children.push_back(At(Obj("Mortar"), 0, 3, 0));
    return Json::array({
        Obj("GameManager", {{{"type", "_GameManager"}, {"delayTime", 3}}}),
        At(Tagged(Obj("Player"), "Player"), 0, -3.2f, 0),
        Obj("Bullets"),
        Obj("Burst", {{{"type", "ShotPool"}}}),
        Obj("Shots", Json::array(), shots),
        Obj("Vozivudev", {{{"type", "AudioSource"}}, {{"type", "Boss1_Audio"}, {"asource", Ref("Vozivudev")}}},
            {At(Obj("Boss",
                    {{{"type", "Animator"}, {"controller", "boss2_phase3.controller.json"}},
                     {{"type", "Boss_2_Phase_3_Behav"},
                      {"gamemanager", Ref("GameManager")},
                      {"parryShotBehav", Ref("Vozivudev/Boss")},
                      {"Bullet1LocationWeight", p.weights[0]},
                      {"Bullet2LocationWeight", p.weights[1]},
                      {"Bullet3LocationWeight", p.weights[2]},
                      {"CompleteRandomWeight", p.weights[3]},
                      {"delayNormalShoot", p.delayNormalShoot},
                      {"parryDissapearTiming", p.linger},
                      {"minAppearAmountParry", p.minShots},
                      {"maxAppearAmountParry", p.maxShots}},
                     {{"type", "Boss_2_NormalShoot"},
                      {"Bullet1Parent", Ref("Bullets")},
                      {"Bullet1", "boss2_bullet"},
                      {"Bullet1AmountToSpawn", 40},
                      {"shootAmount", 10},
                      {"BulletSpawnLocation", refs}},
                     {{"type", "Boss_2_ParryableShot"},
                      {"ObjToThrowOBJS", {Ref("Shots/S0"), Ref("Shots/S1"), Ref("Shots/S2")}},
                      {"BossShootOriginOBJ", {Ref("Vozivudev/Boss/Mortar")}}}},
                    children),
                0, 0, 38)}),
    });
}

class Boss2Phase3 : public Boss1World {
protected:
    Boss_2_Phase_3_Behav* boss = nullptr;
    Boss_2_NormalShoot* gun = nullptr;
    Boss_2_ParryableShot* launcher = nullptr;
    void Make(const Phase3Spec& p = {}) {
        Load(Phase3Scene(p), "Boss_2_Phase_3");
        Frames(1);
        boss = C<Boss_2_Phase_3_Behav>("Vozivudev/Boss");
        gun = C<Boss_2_NormalShoot>("Vozivudev/Boss");
        launcher = C<Boss_2_ParryableShot>("Vozivudev/Boss");
    }
    bool Bool(const char* name) const { return C<Animator>("Vozivudev/Boss")->GetBool(name); }
    std::vector<double> Times(const std::string& event, const std::string& key = "", const std::string& value = "") {
        std::vector<double> out;
        for (const Json& e : Events(event))
            if (key.empty() || e.value(key, "") == value) out.push_back(e["t"].get<double>());
        return out;
    }
};

// The opening and the first scatter: the first pattern 2 s + delayNormalShoot after the opening,
// the first scatter at the walk tick after delayTime + 3 s cuts it, throws 0.5 s later, and the
// loop resumes delayNormalShoot after the scatter's 1.5 s.
TEST_F(Boss2Phase3, TheScatterCutsThePatternAndTheLoopResumes) {
    Make();
    RunUntil(6.9);
    ASSERT_EQ(Times("boss_pattern").size(), 1u);
    EXPECT_NEAR(Times("boss_pattern")[0], 6.0, 2 * kFrame);
    const int firedBefore = gun->bulletsFired;
    RunUntil(7.05);
    ASSERT_EQ(Times("boss_attack", "kind", "scatter").size(), 1u);
    EXPECT_NEAR(Times("boss_attack", "kind", "scatter")[0], 7.0, 2 * kFrame);
    EXPECT_TRUE(Bool("AttScatter"));
    EXPECT_TRUE(boss->Attacking());
    RunUntil(7.45);
    EXPECT_EQ(gun->bulletsFired, firedBefore) << "the pattern of 6.0 s to 8.0 s is cut at 7.0 s";
    RunUntil(7.55);
    const auto throws = Times("boss_throw");
    ASSERT_GE(throws.size(), 1u);
    EXPECT_NEAR(throws[0], 7.5, 2 * kFrame);
    EXPECT_FALSE(Bool("AttScatter"));
    RunUntil(9.95);
    EXPECT_EQ(Times("boss_pattern").size(), 1u);
    RunUntil(10.1);
    ASSERT_EQ(Times("boss_pattern").size(), 2u) << "1.5 s after the throws, then delayNormalShoot";
    EXPECT_NEAR(Times("boss_pattern")[1], 10.0, 2 * kFrame);
    EXPECT_FALSE(boss->Attacking());
}

// The gun's report at a pattern's end plans the next one delayNormalShoot later.
TEST_F(Boss2Phase3, EachPatternEndPlansTheNext) {
    Make({.delayNormalShoot = 0});
    boss->CancelAllScheduled(); // no walk and no scatter: only the loop
    boss->delayNormalShootFunc();
    RunUntil(Now() + 5.2); // patterns of 10 volleys at 0.2 s, back to back
    const auto at = Times("boss_pattern");
    ASSERT_GE(at.size(), 3u);
    EXPECT_NEAR(at[1] - at[0], 2.0, 2 * kFrame);
    EXPECT_NEAR(at[2] - at[1], 2.0, 2 * kFrame);
}

// The pattern's draw by its four weights, r from 1 to the sum (excluded).
TEST_F(Boss2Phase3, ThePatternFollowsTheWeights) {
    struct Case {
        Phase3Spec spec;
        std::set<int> patterns;
    };
    for (const Case& c : {Case{{.weights = {0, 0, 0, 5}}, {3}}, Case{{.weights = {1, 0, 0, 0}}, {0}},
                          Case{{.weights = {0, 3, 0, 0}}, {1}}, Case{{.weights = {0, 0, 2, 2}}, {2, 3}}}) {
        Make(c.spec);
        std::set<int> seen;
        for (int i = 0; i < 40; ++i) {
            boss->StartNormalShoot();
            gun->StopAllSequences();
        }
        for (const Json& e : Events("boss_pattern")) seen.insert(e["index"].get<int>());
        EXPECT_EQ(seen, c.patterns);
        w.ClearScene();
        ClearTrace();
    }
}

// The launcher as phase 3 sets it: the distance of the shots beside the ship, and landed shots
// that linger parryDissapearTiming seconds, or vanish at once when it is 0.
TEST_F(Boss2Phase3, TheLauncherLingersAsTheSceneSays) {
    for (int linger : {3, 0}) {
        Make({.linger = linger});
        EXPECT_EQ(launcher->distance, 2.f);
        EXPECT_EQ(launcher->bulletDissapearInstant, linger == 0);
        launcher->startAttack(0);
        GameObject* shot = launcher->ObjToThrow.get();
        RunUntil(Now() + 1.1);
        EXPECT_EQ(shot->activeSelf(), linger > 0) << "linger " << linger;
        if (linger > 0) {
            RunUntil(Now() + linger);
            EXPECT_FALSE(shot->activeSelf());
        }
        w.ClearScene();
    }
}

// A scatter of two: both leave in one frame, the first at the ship, the second at least
// parryDistance beside it.
TEST_F(Boss2Phase3, AScatterOfTwoThrowsAtAndBesideTheShip) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        GlobalRandom().Seed(seed);
        Make({.minShots = 2, .maxShots = 2});
        boss->StartAttackParry();
        const auto throws = Events("boss_throw");
        ASSERT_EQ(throws.size(), 2u);
        EXPECT_EQ(throws[0]["frame"], throws[1]["frame"]);
        EXPECT_EQ(throws[0]["val"], 0);
        EXPECT_NEAR(throws[0]["x"].get<float>(), 0, 1e-5);
        EXPECT_EQ(throws[1]["val"], 1);
        EXPECT_GE(std::abs(throws[1]["x"].get<float>()), 2.f - 1e-5f);
        EXPECT_EQ(launcher->FlightsInAir(), 2);
        w.ClearScene();
        ClearTrace();
    }
}

// The death mid-scatter: no shot left in the air or hanging, the gun disabled, nothing planned.
TEST_F(Boss2Phase3, StopEverythingLeavesNoShotBehind) {
    Make({.minShots = 2, .maxShots = 2});
    RunUntil(7.8); // two shots in the air
    ASSERT_EQ(launcher->FlightsInAir(), 2);
    boss->StopEverything();
    for (const char* s : {"Shots/S0", "Shots/S1", "Shots/S2"}) EXPECT_FALSE(O(s)->activeSelf()) << s;
    EXPECT_EQ(launcher->FlightsInAir(), 0);
    EXPECT_FALSE(gun->enabled());
    const size_t patterns = Events("boss_pattern").size();
    RunUntil(25);
    EXPECT_EQ(Events("boss_pattern").size(), patterns);
    EXPECT_EQ(Count("boss_throw"), 2);
}

// The phase scenes as shipped: their clips' events reach the boss's behaviours.
class Boss2SceneData : public Boss1World {
protected:
    void Open(const std::string& scene) {
        std::string err;
        ASSERT_TRUE(LoadProject(w, RINGFIRE_DATA_DIR, err)) << err;
        ASSERT_TRUE(w.LoadSceneNow(w.BuildIndexOf(scene), err)) << err;
        Frames(2);
    }
};

// Every volley of the two scenes leaves room on the ring: the bullets of one volley, each with the
// ship's width beside it, cover well under the ring's length, and neighbours of a ring or a fan
// leave a gap wider than the ship where they cross the ring's depth.
TEST_F(Boss2SceneData, EveryVolleyLeavesRoomOnTheRing) {
    constexpr float kRing = 3.2f, kShip = 0.45f;
    const float ringLength = 2 * 3.14159265f * kRing;
    for (const char* scene : {"Boss_2_Phase_2", "Boss_2_Phase_3"}) {
        Open(scene);
        std::vector<ShotController*> controllers;
        std::function<void(GameObject*)> collect = [&](GameObject* o) {
            for (ShotController* c : o->GetAll<ShotController>()) controllers.push_back(c);
            for (GameObject* k : o->children()) collect(k);
        };
        for (GameObject* r : w.roots()) collect(r);
        ASSERT_FALSE(controllers.empty()) << scene;
        for (ShotController* c : controllers) {
            const std::string where = std::string(scene) + " " + c->gameObject()->name();
            ASSERT_TRUE(c->pool) << where;
            const float reach = 2 * (c->pool->radius + kShip);
            const int n = c->kind == "Ring" ? c->count - c->gap : c->count;
            EXPECT_LT(float(n) * reach, 0.75f * ringLength) << where;
            const float depth = std::abs(c->gameObject()->position().z);
            float apart = 0; // between neighbours where they cross the ring's depth
            if (c->kind == "Ring") apart = 2 * 3.14159265f * depth * std::tan(glm::radians(c->cone)) / float(c->count);
            if (c->kind == "Fan") apart = depth * std::tan(glm::radians(c->spread / float(c->count - 1)));
            if (apart > 0) {
                EXPECT_GT(apart, reach) << where;
            }
        }
        w.ClearScene();
    }
}

// Phase 2: a returned shot on the reactor faints the boss; its faint clip opens the reactor (base
// damage 5, the sparks shown) and its recovery closes it again.
TEST_F(Boss2SceneData, Phase2sFaintOpensTheReactor) {
    Open("Boss_2_Phase_2");
    auto* reactor = C<Boss_2_DamageDetector>("Boss2/Boss/WeakPoint");
    ASSERT_EQ(reactor->baseDamage, 0);
    GameObject* shot = O("Orbs/Orb0");
    shot->SetTag("PlayerBulletSuccessParry");
    shot->SetActive(true);
    reactor->OnContactEnter(shot);
    Frames(3);
    EXPECT_EQ(reactor->baseDamage, 5);
    EXPECT_TRUE(O("Boss2/Boss/FaintHalo")->activeSelf());
    RunUntil(Now() + 3.2);
    EXPECT_EQ(reactor->baseDamage, 0);
    EXPECT_FALSE(O("Boss2/Boss/FaintHalo")->activeSelf());
}

// Phase 3's death: three blasts from the clip, the last hiding the body; the wreck drives off and
// the result panel follows the slow-motion finish.
TEST_F(Boss2SceneData, Phase3sDeathClipEndsInTheResultPanel) {
    Open("Boss_2_Phase_3");
    const float z = O("Boss2")->position().z;
    C<Boss_2_Stats>("Boss2/Boss")->UpdateHealth(1e6f);
    RunUntil(Now() + 1.9);
    EXPECT_FALSE(O("Boss2/Boss/Model")->activeSelf()) << "the third blast took the body";
    // each blast: clip 3 from the trigger's player and from the boss's own (here the same), the last also clip 4
    int blasts = 0, death = 0;
    for (const Json& e : Events("sound")) {
        blasts += e["clip"] == "explosion";
        death += e["clip"] == "boss2_death";
    }
    EXPECT_EQ(blasts, 6);
    EXPECT_EQ(death, 1);
    RunUntil(Now() + 0.5);
    EXPECT_GT(O("Boss2")->position().z, z + 5) << "the wreck drives off";
    for (int i = 0; i < 600 && Count("result_panel") == 0; ++i) Frames(1);
    EXPECT_EQ(Count("result_panel"), 1);
    EXPECT_EQ(w.time().timeScale, 1.f);
}

} // namespace
} // namespace rf::boss1test::boss2phases
