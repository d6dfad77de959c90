// Boss 1's thrower: the request cycle through the body's clip, the 1 s arc, catch and stop.
#include "test_boss1_fixture.hpp"

#include "bosses/boss1/Boss1_Throw_Behav.hpp"

#include <set>

namespace rf::boss1test {
namespace {

// The stone is inactive at first and has bulletNormal off, leaving its movement to the thrower.
// The thrower's Player field is not set here, so it has to find the ship itself. The first
// shootClip entry is null and the second is the one expected at launch.
Json ThrowScene() {
    return Json::array({
        Obj("GameManager", {{{"type", "_GameManager"}, {"delayTime", 3}}}),
        At(Tagged(Obj("Player"), "Player"), 0, -3.2f, 0),
        Obj("Boss1",
            {{{"type", "AudioSource"}},
             {{"type", "Boss1_Audio"}, {"asource", Ref("Boss1")}, {"shootClip", {nullptr, "launch"}}}},
            {At(Obj("BossPhase2",
                    {{{"type", "Animator"}, {"controller", "boss1_phase2.controller.json"}},
                     {{"type", "Boss_1_Alpha_Behav"}, {"SelfAnimate", Ref("Boss1/BossPhase2")}},
                     {{"type", "Boss1_Throw_Behav"},
                      {"angle", 12},
                      {"ObjToThrow", Ref("Stone")},
                      {"BossShootOriginOBJ", {Ref("Boss1/BossPhase2/M0"), Ref("Boss1/BossPhase2/M1")}},
                      {"gamemanager", Ref("GameManager")}}},
                    {At(Obj("M0"), -4, 0, -4), At(Obj("M1"), 0, 1, -4)}),
                0, 0, 30)}),
        Inactive(Tagged(
            Obj("Stone",
                {{{"type", "SphereCollider"}, {"radius", 0.4}}, {{"type", "BulletBehav"}, {"bulletNormal", false}}},
                {Obj("Look", {{{"type", "MeshRenderer"}}})}),
            "Bullet_Boss_Special_1")),
    });
}

class Boss1Throw : public Boss1World {
protected:
    Boss1_Throw_Behav* thrower = nullptr;
    void Make() {
        Load(ThrowScene(), "Boss_1_Phase_2");
        Frames(1);
        thrower = C<Boss1_Throw_Behav>("Boss1/BossPhase2");
    }
};

TEST_F(Boss1Throw, ThrowsFromTheLastMouth) {
    Make();
    // Index 1 is the last of the two mouths listed in BossShootOriginOBJ.
    EXPECT_EQ(thrower->valBossShootOrigin, 1);
    EXPECT_EQ(thrower->Mouth(), O("Boss1/BossPhase2/M1"));
    EXPECT_EQ(thrower->Player.get(), O("Player"));
}

TEST_F(Boss1Throw, FirstRequestComesTwoOrThreeSecondsAfterTheOpening) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        GlobalRandom().Seed(seed);
        // The clock runs on from seed to seed, so times are measured from just before each load.
        const double start = Now();
        Make();
        RunUntil(start + 6.2);
        const auto req = Events("boss_attack");
        ASSERT_FALSE(req.empty()) << "seed " << seed;
        const double t = req[0]["t"].get<double>() - start;
        // The request falls on a frame, up to one frame off the whole second, hence the rounding
        // and the tolerance.
        const int whole = int(std::lround(t));
        EXPECT_NEAR(t, whole, kFrame + 1e-6);
        seen.insert(whole);
        w.ClearScene();
        ClearTrace();
    }
    // The opening's delayTime of 3 s plus a drawn 2 or 3 s gives 5 or 6; ten seeds must show both.
    EXPECT_EQ(seen, (std::set<int>{5, 6}));
}

// The whole cycle through the phase-2 clip: Ready, the launch, then the next request 2 or 3 s
// after the clip's end.
TEST_F(Boss1Throw, ClipShowsLaunchesAndPlansTheNextThrow) {
    Make();
    // The latest first request comes at about 6 s, so one is in the trace whichever wait was
    // drawn.
    RunUntil(6.2);
    const double asked = Events("boss_attack")[0]["t"].get<double>();
    // The two checks at 0.45 and 0.6 s bracket the moment the clip calls Ready.
    RunUntil(asked + 0.45);
    EXPECT_FALSE(O("Stone")->activeSelf());
    RunUntil(asked + 0.6);
    EXPECT_TRUE(O("Stone")->activeSelf()) << "Ready shows the object at the mouth";
    EXPECT_NEAR(glm::distance(O("Stone")->position(), O("Boss1/BossPhase2/M1")->position() + Vec3(0, 0, -2)), 0, 1e-3);
    RunUntil(asked + 1.3);
    ASSERT_EQ(Count("boss_throw"), 1);
    EXPECT_NEAR(Events("boss_throw")[0]["t"].get<double>() - asked, 1.2, 2 * kFrame);
    ASSERT_EQ(Count("boss_sound"), 1);
    EXPECT_EQ(Events("boss_sound")[0]["clip"], "launch");
    RunUntil(asked + 5.2);
    ASSERT_GE(Count("boss_attack"), 2);
    const double next = Events("boss_attack")[1]["t"].get<double>() - asked;
    // The clip ends about 2 s after the request, so the drawn wait of 2 or 3 s puts the next
    // request 4 or 5 s after this one.
    EXPECT_TRUE(std::abs(next - 4.0) < 3 * kFrame || std::abs(next - 5.0) < 3 * kFrame) << next;
}

TEST_F(Boss1Throw, ArcLandsWhereTheShipWasAfterOneSecond) {
    Make();
    const Vec3 target = O("Player")->position();
    thrower->Launch(O("Player"));
    const double t0 = Now();
    // Moved only after Launch, so landing on the old spot proves the target was stored at the
    // throw and is not followed.
    O("Player")->SetPosition(Vec3(3.2f, 0, 0)); // the ship moves away at once
    // Read after Launch, which sets it.
    const Vec3 start = thrower->StartPos;
    float peak = -1e9f;
    Vec3 landed(1e9f);
    // The position is stored before each step, so landed ends as the last place where the stone
    // was still visible. The 2 s limit ends the loop if the stone never switches off.
    while (O("Stone")->activeSelf() && Now() < t0 + 2) {
        const Vec3 p = O("Stone")->position();
        // Depth gives the share of the way covered, 0 at the mouth and 1 at the target. The peak
        // is then the height above the straight line between them, not above the ground, because
        // the two ends differ in height.
        const float s = (start.z - p.z) / (start.z - target.z); // depth goes straight from start to target
        peak = std::max(peak, p.y - Lerp(start, target, s).y);
        landed = p;
        Frames(1);
    }
    EXPECT_FALSE(O("Stone")->activeSelf()) << "nobody caught it";
    EXPECT_NEAR(Now() - t0, 1.0, 2 * kFrame + 1e-6);
    EXPECT_NEAR(glm::distance(landed, target), 0, 1e-3) << "it lands where the ship was";
    // The thrower's angle of 12 acts as the arc's height in units. Sampling once a frame can miss
    // the very top, hence the tolerance.
    EXPECT_NEAR(peak, 12, 0.1);
    // After a miss the stone is parked 5 units in front of the boss, ready for the next throw.
    EXPECT_EQ(O("Stone")->position(), O("Boss1/BossPhase2")->position() + Vec3(0, 0, -5));
}

TEST_F(Boss1Throw, CatchStopsTheFlightWhereItIs) {
    Make();
    thrower->Launch(O("Player"));
    // Half of the 1 s flight, when the stone is well away from both ends.
    RunUntil(Now() + 0.5);
    thrower->StopLaunch();
    const Vec3 held = O("Stone")->position();
    Frames(90);
    EXPECT_TRUE(O("Stone")->activeSelf());
    EXPECT_EQ(O("Stone")->position(), held);
    // A flight that went on unseen would reach its end and trace a miss.
    EXPECT_EQ(Count("throw_missed"), 0);
}

TEST_F(Boss1Throw, StopCorHidesTheObjectAndCancelsAPendingRequest) {
    Make();
    thrower->Launch(O("Player"));
    // Sets up a pending request beside the running flight; StopCor has to end both.
    thrower->Schedule("startAttack", 0.3f);
    thrower->StopCor();
    EXPECT_FALSE(O("Stone")->activeSelf());
    EXPECT_FALSE(thrower->enabled());
    // Long enough for the 0.3 s request and the 1 s flight to have shown themselves had either
    // survived.
    RunUntil(Now() + 3.5);
    EXPECT_EQ(C<Animator>("Boss1/BossPhase2")->GetInteger("attack"), 0) << "a dead boss asks for no throw";
    EXPECT_EQ(Count("boss_attack"), 0);
    EXPECT_EQ(Count("throw_missed"), 0) << "the flight was stopped";
}

} // namespace
} // namespace rf::boss1test
