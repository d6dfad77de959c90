// Boss 2's phases 2 and 3: the walk, the choice of attack, the pattern with its thrown shots, the
// mortar, the faint after a returned shot, the normal-shot loop and the scatter of phase 3, and
// what the death stops.
#include "bosses/boss2/Boss_2_ParryableShot.hpp"
#include "bosses/boss2/Boss_2_Phase_2_Behav.hpp"
#include "test_boss1_fixture.hpp"

#include <set>

namespace rf::boss1test {
namespace {

Json ShotPool(int n) {
    Json pool = Json::array();
    for (int i = 0; i < n; ++i)
        pool.push_back(Inactive(Obj("S" + std::to_string(i), {{{"type", "SphereCollider"}, {"radius", 0.5}},
                                                              {{"type", "MeshRenderer"}, {"mesh", "sphere"}}})));
    return Obj("Shots", Json::array(), pool);
}

// Phase 2's boss at z 38 under its sound player, two package controllers firing into a pool, a
// pool of three special shots.
Json Phase2Scene(int delay = 3) {
    auto controller = [](const std::string& name) {
        return Inactive(Obj(name, {{{"type", "ShotController"}, {"pool", Ref("Pattern")}, {"interval", 0.5}}}));
    };
    return Json::array({
        Obj("GameManager", {{{"type", "_GameManager"}, {"delayTime", delay}}}),
        At(Tagged(Obj("Player"), "Player"), 0, -3.2f, 0),
        Obj("Pattern", {{{"type", "ShotPool"}}}),
        Obj("Patterns", Json::array(), {controller("P0"), controller("P1")}),
        ShotPool(3),
        Obj("Vozivudev",
            {{{"type", "AudioSource"}},
             {{"type", "Boss1_Audio"}, {"asource", Ref("Vozivudev")}, {"aclip", {"arrival"}}}},
            {At(Obj("Boss",
                    {{{"type", "Animator"}, {"controller", "boss2_phase2.controller.json"}},
                     {{"type", "Boss_2_Phase_2_Behav"},
                      {"gamemanager", Ref("GameManager")},
                      {"parryShotBehav", Ref("Vozivudev/Boss")},
                      {"touhouAttackOBJ", {Ref("Patterns/P0"), Ref("Patterns/P1")}},
                      {"touhouAttackWeight", {2, 2}}},
                     {{"type", "Boss_2_ParryableShot"},
                      {"ObjToThrowOBJS", {Ref("Shots/S0"), Ref("Shots/S1"), Ref("Shots/S2")}},
                      {"BossShootOriginOBJ", {Ref("Vozivudev/Boss/Mortar")}}}},
                    {At(Obj("Mortar"), 0, 3, 0)}),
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

} // namespace
} // namespace rf::boss1test
