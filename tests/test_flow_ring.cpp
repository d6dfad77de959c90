// The ship on its ring of waypoints: steering, the ends of an open ring, the roll, firing from
// the pool, and the controls switched off at the end of a phase.
#include "flow_fixture.hpp"

#include "player/EditorPathScript.hpp"
#include "player/Player_Controller.hpp"
#include "player/Player_Skill.hpp"

namespace rf::flowtest {
namespace {

struct Ship : FlowWorld {
    Player_Controller* pc = nullptr;
    Player_Skill* skill = nullptr;
    void Make(int waypoints, bool loop, bool autofire = true) {
        Load(RingScene(waypoints, loop, autofire, /*delayTime=*/1), "Boss_1_Phase_2");
        pc = Find<Player_Controller>("Player");
        skill = Find<Player_Skill>("Player");
        ASSERT_TRUE(pc && skill);
        Until(1.05); // past the opening: controls on
        ASSERT_TRUE(pc->controllable);
    }
    // Puts the ship on waypoint i with the given neighbours.
    void Place(int i, int left, int right) {
        pc->currentWaypointID = i;
        pc->leftWaypointID = left;
        pc->rightWaypointID = right;
        pc->gameObject()->SetPosition(pc->PathToFollow->WaypointPosition(i));
    }
    int ActiveBullets() {
        int n = 0;
        for (GameObject* b : w.FindPath("Pool")->children()) n += b->activeSelf();
        return n;
    }
};

TEST(FlowRing, ClosedRingWrapsBothWays) {
    Ship s;
    s.Make(8, true);
    // right from waypoint 7: reaches it, then heads for 0 with 7 on its left
    s.Place(6, 5, 7);
    s.Steer(1);
    int guard = 0;
    while (!(s.pc->leftWaypointID == 7 && s.pc->rightWaypointID == 0) && guard++ < 600) s.Frames(1);
    EXPECT_EQ(s.pc->leftWaypointID, 7);
    EXPECT_EQ(s.pc->rightWaypointID, 0);
    s.Frames(1);
    EXPECT_EQ(s.pc->currentWaypointID, 0);

    // left from waypoint 0: heads for 7 with 0 on its right
    s.Steer(0);
    s.Frames(30);
    s.Place(0, 0, 1);
    s.Steer(-1);
    guard = 0;
    while (!(s.pc->leftWaypointID == 7 && s.pc->rightWaypointID == 0) && guard++ < 600) s.Frames(1);
    EXPECT_EQ(s.pc->leftWaypointID, 7);
    EXPECT_EQ(s.pc->rightWaypointID, 0);
    s.Frames(1);
    EXPECT_EQ(s.pc->currentWaypointID, 7);
}

TEST(FlowRing, OpenRingStopsAtBothEnds) {
    struct Case {
        float steer;
        int start, left, right;
        int endWaypoint;
    };
    for (Case c : {Case{1, 3, 2, 4, 4}, Case{-1, 1, 0, 2, 0}}) {
        Ship s;
        s.Make(5, false);
        s.Place(c.start, c.left, c.right);
        s.Steer(c.steer);
        s.Frames(240); // far more than the ring is long
        const Vec3 end = s.pc->PathToFollow->WaypointPosition(c.endWaypoint);
        // it stops once the end waypoint is reached, within the reach distance
        EXPECT_LE(glm::distance(s.pc->gameObject()->position(), end), s.pc->reachDistance) << "steer " << c.steer;
        const Vec3 stopped = s.pc->gameObject()->position();
        s.Frames(60);
        EXPECT_EQ(s.pc->gameObject()->position(), stopped) << "steer " << c.steer;
        EXPECT_FALSE(s.skill->ableToUseSkill) << "no dash toward the end of the ring";
    }
}

TEST(FlowRing, MovesAtMostItsSpeedAndNeverPastTheWaypoint) {
    Ship s;
    s.Make(8, true);
    s.Place(0, 7, 1);
    s.pc->movingSpeed = 6000; // one frame covers far more than a segment
    s.Steer(1);
    s.Frames(1);
    s.Frames(1);
    // the smoothed axis is small at first, yet at this speed the step reaches the waypoint exactly
    const Vec3 wp1 = s.pc->PathToFollow->WaypointPosition(1);
    EXPECT_EQ(s.pc->gameObject()->position(), wp1);
}

TEST(FlowRing, NoRollBeforeFirstSteeringNorAfterReset) {
    Ship s;
    s.Make(8, true);
    s.Frames(30);
    EXPECT_TRUE(s.pc->firstMove);
    EXPECT_NEAR(glm::angle(s.pc->gameObject()->rotation()), 0.f, 1e-5f);
    s.Steer(1);
    s.Frames(40);
    s.Steer(0);
    s.Frames(5);
    EXPECT_FALSE(s.pc->firstMove);
    EXPECT_GT(glm::degrees(glm::angle(s.pc->gameObject()->rotation())), 5.f) << "the ship rolls across the ring";

    s.pc->ResetPlayer();
    EXPECT_TRUE(s.pc->firstMove);
    EXPECT_EQ(s.pc->gameObject()->position(), s.pc->PathToFollow->WaypointPosition(0));
    s.Frames(30);
    EXPECT_NEAR(glm::angle(s.pc->gameObject()->rotation()), 0.f, 1e-5f) << "no roll until the next input";
}

TEST(FlowRing, RollKeepsTheTopAcrossTheRing) {
    Ship s;
    s.Make(8, true);
    s.Place(2, 1, 3); // the right-hand side of the ring
    s.Steer(1);
    s.Frames(90);
    const Quat r = s.pc->gameObject()->rotation();
    EXPECT_TRUE(std::isfinite(r.w) && std::isfinite(r.x));
    // forward stays the stage's forward
    EXPECT_GT(glm::dot(r * Vec3(0, 0, 1), Vec3(0, 0, 1)), 0.999f);
}

TEST(FlowRing, HeldFireShootsAtOnceThenEveryFifthOfASecond) {
    Ship s;
    s.Make(8, true, /*autofire=*/false);
    s.Frames(10);
    EXPECT_EQ(s.ActiveBullets(), 0);
    s.Button("Fire1", true);
    s.Frames(1); // the press is read in this frame; the repeating call starts on the next
    s.Frames(1);
    EXPECT_EQ(s.ActiveBullets(), 1);
    const double start = s.w.time().gameTime;
    s.Until(start + 1.0 - 1e-3);
    EXPECT_EQ(s.ActiveBullets(), 6) << "one at once and one every 0.2 s";
    s.Button("Fire1", false);
    s.Frames(2);
    const int fired = s.ActiveBullets();
    s.Frames(60);
    EXPECT_LE(s.ActiveBullets(), fired) << "no shot after the release";
}

TEST(FlowRing, BulletsComeFromThePoolAndGoBack) {
    Ship s;
    s.Make(8, true);
    EXPECT_EQ(s.w.FindPath("Pool")->childCount(), 100);
    s.Frames(120);
    const int flying = s.ActiveBullets();
    EXPECT_GT(flying, 5);
    // 175 units at 45 units a second: the first bullets are back in the pool after ~3.9 s
    s.Frames(60 * 5);
    EXPECT_LT(s.ActiveBullets(), 25);
    EXPECT_GT(s.ActiveBullets(), 15);
}

TEST(FlowRing, AfterTheEndOfAPhaseTheButtonsDoNothing) {
    Ship s;
    s.Make(8, true);
    s.pc->DisableMovementAndShot();
    const Vec3 before = s.pc->gameObject()->position();
    s.Frames(5);
    const int bullets = s.ActiveBullets();
    for (const char* b : {"Fire1", "Fire2", "Fire3"}) s.Button(b, true);
    s.Steer(1);
    s.Frames(60);
    EXPECT_EQ(s.pc->gameObject()->position(), before);
    EXPECT_LE(s.ActiveBullets(), bullets);
    EXPECT_TRUE(s.pc->deadFlag);
    EXPECT_FALSE(s.pc->IsScheduled("ShootBullet1"));
}

TEST(FlowRing, OpeningWaitDependsOnSceneAndRun) {
    struct Case {
        const char* scene;
        bool spawnBuilding;
        double controlsAt; // seconds after the start
        bool spawnBuildingSetAtCreation;
    };
    for (Case c : {Case{"Boss_1_Phase_1", false, 4, false}, Case{"Boss_1_Phase_1", true, 3, true},
                   Case{"Boss_2_Phase_1", true, 4, true}, Case{"Boss_1_Phase_2", false, 4, true}}) {
        FlowWorld f;
        StaticVal::spawnBuilding = c.spawnBuilding;
        f.Load(RingScene(8, true, true, 4), c.scene);
        EXPECT_EQ(StaticVal::spawnBuilding, c.spawnBuildingSetAtCreation) << c.scene;
        auto* pc = f.Find<Player_Controller>("Player");
        f.Until(c.controlsAt - 0.05);
        EXPECT_FALSE(pc->controllable) << c.scene;
        f.Until(c.controlsAt + 0.05);
        EXPECT_TRUE(pc->controllable) << c.scene;
        EXPECT_TRUE(StaticVal::spawnBuilding);
    }
}

} // namespace
} // namespace rf::flowtest
