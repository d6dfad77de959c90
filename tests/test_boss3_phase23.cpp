// Boss 3's phases 2 and 3: the opening, the drones' choices, the descend/ascend cycle once both
// ground drones are beaten, the boss's own walk and patterns while down, and the obstacle loop.
#include "test_boss3_phase23_scene.hpp"

#include "bosses/boss3/Boss_3_Normal_Shoot.hpp"
#include "bosses/boss3/Boss_3_Parry_Shoot.hpp"
#include "platform/project.hpp"

#include <set>

namespace rf::boss3test {
namespace {

TEST_F(Boss3Cycle, OpeningSendsTheDronesOutThenStartsTheGunAndLauncher) {
    Make();
    GameObject* ground = O("Rig/Boss/Ground");
    const Vec3 world1 = d1->gameObject()->position();
    RunUntil(1.45);
    EXPECT_EQ(Count("boss3_drones_out"), 0) << "delayTime 1 + 0.5";
    EXPECT_FALSE(d1->gameObject()->child(0)->activeSelf());
    RunUntil(1.55);
    EXPECT_EQ(Count("boss3_drones_out"), 1);
    EXPECT_TRUE(d1->gameObject()->child(0)->activeSelf()) << "the drone shows as it moves out";
    EXPECT_EQ(ground->parent(), O("Rig")) << "the drones no longer follow the boss";
    EXPECT_TRUE(ApproxEqual(d1->gameObject()->position(), world1) || !d1->ready);
    auto* gun = C<Boss_3_Normal_Shoot>("Rig/Boss");
    auto* launcher = C<Boss_3_Parry_Shoot>("Rig/Boss");
    RunUntil(2.45);
    EXPECT_FALSE(gun->Running());
    RunUntil(2.55);
    EXPECT_TRUE(gun->Running());
    EXPECT_TRUE(launcher->Started());
    EXPECT_FALSE(d1->ready);
    RunUntil(3.55);
    EXPECT_TRUE(d1->ready && d2->ready) << "2 s out";
    EXPECT_EQ(d1->gameObject()->localPosition(), d1->startPos);
    EXPECT_EQ(Count("boss3_drone_choice"), 1) << "first choice 1 s after the shooting starts";
}

// The drones' choice: d from 0 to the sum of the weights, both ends included; fire while
// d - shootWeight <= 0, else walk.
struct ChoiceCase {
    int shootWeight, moveWeight;
    double fireShare;
};

class Boss3DroneChoice : public Boss3Cycle, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(Boss3DroneChoice, FiresOrWalksByWeight) {
    const ChoiceCase& c = GetParam();
    Boss3Rig r;
    r.droneShootWeight = c.shootWeight;
    r.droneMoveWeight = c.moveWeight;
    Make(r);
    UntilDronesReady();
    ClearTrace();
    const int n = 3000;
    for (int i = 0; i < n; ++i) boss->InitiateDroneMovement();
    int fire = 0;
    for (const Json& e : Events("boss3_drone_choice")) fire += e["choice"] == "shoot";
    EXPECT_EQ(Count("boss3_drone_choice"), n) << "every draw chooses";
    EXPECT_NEAR(double(fire) / n, c.fireShare, 0.03);
    EXPECT_EQ(boss->droneMove, Events("boss3_drone_choice").back()["choice"] == "move");
}

INSTANTIATE_TEST_SUITE_P(Boss3Table, Boss3DroneChoice,
                         ::testing::Values(ChoiceCase{0, 0, 1.0}, ChoiceCase{2, 3, 0.5}, ChoiceCase{0, 4, 0.2},
                                           ChoiceCase{5, 0, 1.0}));

// The cycle, from the fall of the second drone: 0.5 s, "descend", 1 s down to y -1.3, 0.5 s, then
// down for timerGoDown s; then 0.8 s, "ascend", 0.5 s, 1 s up to (0, 1), 0.8 s, drones out again.
struct CycleCase {
    int timerGoDown;
    float bossX; // where the boss stands when the drones fall
};

class Boss3DescendAscend : public Boss3Cycle, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(Boss3DescendAscend, DownForItsTimeThenUpWithBothDronesHealed) {
    const CycleCase& c = GetParam();
    Boss3Rig r;
    r.timerGoDown = c.timerGoDown;
    Make(r);
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        if (cycle == 0) UntilDronesReady();
        else ASSERT_TRUE(d1->ready && d2->ready);
        O("Rig/Boss")->SetLocalPosition(Vec3(c.bossX, 1, 0));
        ClearTrace();
        Beat(d1);
        EXPECT_FALSE(boss->IsScheduled("ValidateMovementDir"));
        Beat(d2);
        const double fell = Now();
        EXPECT_EQ(O("Rig/Boss/Ground")->parent(), O("Rig/Boss")) << "the drones follow the boss again";
        EXPECT_FALSE(boss->droneMove);
        EXPECT_FALSE(boss->IsScheduled("InitiateDroneMovement"));
        RunUntil(fell + 0.45);
        EXPECT_FLOAT_EQ(BossY(), 1);
        RunUntil(fell + 1.55);
        EXPECT_FLOAT_EQ(BossY(), -1.3f) << "down within the second after the trigger";
        EXPECT_FLOAT_EQ(O("Rig/Boss")->localPosition().x, c.bossX) << "straight down";
        EXPECT_FALSE(boss->goDown());
        RunUntil(fell + 2.05);
        EXPECT_TRUE(boss->goDown());
        const double down = Now();
        RunUntil(down + c.timerGoDown - 0.1);
        EXPECT_TRUE(boss->goDown());
        EXPECT_GT(Count("boss3_pattern") + int(boss->moving()), 0) << "it acts while down";
        RunUntil(down + c.timerGoDown + 0.1);
        EXPECT_FALSE(boss->goDown());
        EXPECT_EQ(boss->droneCounter, 2);
        EXPECT_FALSE(boss->moving());
        EXPECT_FALSE(boss->IsScheduled("ValidateMovementDir"));
        RunUntil(down + c.timerGoDown + 1.15);
        EXPECT_FLOAT_EQ(BossY(), -1.3f) << "waits 0.8 + 0.5 s";
        RunUntil(down + c.timerGoDown + 2.35);
        EXPECT_EQ(O("Rig/Boss")->localPosition(), Vec3(0, 1, 0)) << "back up in the middle";
        EXPECT_EQ(Count("boss3_drones_out"), 0);
        RunUntil(down + c.timerGoDown + 3.2);
        EXPECT_EQ(Count("boss3_drones_out"), 1);
        EXPECT_EQ(d1->healthCounter(), d1->health);
        RunUntil(Now() + 2.1);
        EXPECT_TRUE(d1->ready && d2->ready) << "the next cycle";
        EXPECT_EQ(Count("boss3_descend"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Boss3Table, Boss3DescendAscend,
                         ::testing::Values(CycleCase{10, 0}, CycleCase{4, 3.5f}, CycleCase{6, -4}));

// While down the boss walks 2 s toward local x -5 (goRight) or +5 at bossSpeed and stops at the end.
TEST_F(Boss3Cycle, WalkWhileDownStopsAtEitherEnd) {
    Make();
    UntilDronesReady();
    Beat(d1);
    Beat(d2);
    RunUntil(Now() + 2.05);
    ASSERT_TRUE(boss->goDown());
    boss->CancelScheduled("ValidateMovementDir");
    auto* anim = O("Rig/Boss")->Get<Animator>();
    for (float start : {4.f, -4.f, 5.f}) {
        O("Rig/Boss")->SetLocalPosition(Vec3(start, -1.3f, 0));
        // pick a walk toward the nearer end until one comes up
        for (int i = 0; i < 100; ++i) {
            boss->ValidateMovementDir();
            boss->CancelScheduled("ValidateMovementDir");
            boss->CancelScheduled("StopShootTouhouBoss");
            if (boss->moving() && boss->goRight() == (start < 0)) break;
        }
        ASSERT_TRUE(boss->moving());
        RunUntil(Now() + 1.0);
        const float end = start < 0 ? -5.f : 5.f;
        EXPECT_EQ(O("Rig/Boss")->localPosition().x, end);
        Frames(2);
        EXPECT_FALSE(anim->GetBool("move")) << "at the end the walk look stops";
        EXPECT_TRUE(boss->moving()) << "until the next choice";
    }
}

// The boss's pattern draw runs from 0: with weights 1 and 1 (r 0 or 1) the first always wins.
struct TouhouCase {
    std::vector<int> weights;
    std::set<int> drawn;
};

class Boss3Touhou : public Boss3Cycle, public ::testing::WithParamInterface<TouhouCase> {};

TEST_P(Boss3Touhou, DrawFromZeroFavoursTheFirstPattern) {
    const TouhouCase& c = GetParam();
    Boss3Rig r;
    r.touhouWeight = c.weights;
    Make(r);
    Frames(1);
    std::set<int> drawn;
    for (int i = 0; i < 40; ++i) {
        ClearTrace();
        boss->StartSequence(boss->StartShootTouhouBoss());
        RunUntil(Now() + 0.95);
        EXPECT_EQ(Count("boss3_pattern"), 0) << "1 s wind-up";
        RunUntil(Now() + 0.1);
        for (const Json& e : Events("boss3_pattern")) drawn.insert(e["pattern"].get<int>());
        boss->StopShootTouhouBoss();
        EXPECT_FALSE(O("Rig/Boss/Spiral")->activeSelf());
        EXPECT_FALSE(O("Rig/Boss/Scatter")->activeSelf());
    }
    EXPECT_EQ(drawn, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Boss3Table, Boss3Touhou,
                         ::testing::Values(TouhouCase{{1, 1}, {0}}, TouhouCase{{1, 3}, {0, 1}},
                                           TouhouCase{{0, 2}, {0, 1}}, TouhouCase{{3, 0}, {0}}));

// The fall of the drones ends the wave under way and reschedules the obstacle decision once. With
// a decision period longer than the whole down-and-up (12 s against about 8), that decision is still
// pending when the drones are out again: the new cycle must not run a second loop beside it.
TEST_F(Boss3Cycle, ObstacleLoopStaysSingleAcrossCycles) {
    Boss3Rig r;
    r.obstacleTimer = 12;
    r.timerGoDown = 3;
    Make(r);
    UntilDronesReady();
    for (int cycle = 0; cycle < 3; ++cycle) {
        Beat(d1);
        Beat(d2);
        RunUntil(Now() + 10.5); // down, up and the drones out again
        ASSERT_TRUE(d1->ready && d2->ready);
    }
    ClearTrace();
    RunUntil(Now() + 48);
    // one loop: a decision every 12 s, or 24 s when it sends a wave (12 s of rows, then 12 s)
    const int decisions = Count("boss3_obstacle");
    EXPECT_GE(decisions, 2);
    EXPECT_LE(decisions, 5);
}

// A wave that ends while the boss is down schedules no further decision.
TEST_F(Boss3Cycle, WaveEndingWhileDownSchedulesNoDecision) {
    Make();
    UntilDronesReady();
    Beat(d1);
    Beat(d2);
    RunUntil(Now() + 2.1);
    ASSERT_TRUE(boss->goDown());
    boss->CancelScheduled("spawnObstacle");
    boss->StopAttackObstacle();
    EXPECT_FALSE(boss->IsScheduled("spawnObstacle"));
}

TEST_F(Boss3Cycle, DeathStopsTheCycleWhereItIs) {
    Make();
    UntilDronesReady();
    Beat(d1);
    Beat(d2);
    RunUntil(Now() + 4);
    ASSERT_TRUE(boss->goDown());
    O("Rig/Boss/Spiral")->SetActive(true);
    ClearTrace();
    boss->SetEnabled(false);
    EXPECT_FALSE(O("Rig/Boss/Spiral")->activeSelf()) << "its patterns stop";
    for (const char* op : {"ValidateMovementDir", "StopShootTouhouBoss", "spawnObstacle", "InitiateDroneMovement"})
        EXPECT_FALSE(boss->IsScheduled(op)) << op;
    const Vec3 at = O("Rig/Boss")->localPosition();
    RunUntil(Now() + 20);
    EXPECT_EQ(O("Rig/Boss")->localPosition(), at) << "no rise after the death";
    EXPECT_EQ(Count("boss3_drones_out"), 0);
}

// The shipped phase 2 and 3 scenes: what the code finds by name, index and position is there.
class Boss3SceneData : public Boss3World, public ::testing::WithParamInterface<int> {
protected:
    void Open(int phase) {
        std::string err;
        ASSERT_TRUE(LoadProject(w, RINGFIRE_DATA_DIR, err)) << err;
        ASSERT_TRUE(w.LoadSceneNow(w.BuildIndexOf("Boss_3_Phase_" + std::to_string(phase)), err)) << err;
    }
};

TEST_P(Boss3SceneData, DronesRowsAndNozzlesAreWiredAsTheCodeExpects) {
    Open(GetParam());
    auto* boss = C<Boss_3_Phase_2_Behav>("Boss3/Boss");
    ASSERT_NE(boss, nullptr);
    EXPECT_GT(boss->timingParryShoot, 0);
    GameObject* ground = boss->groundDroneParent.get();
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        GameObject* d = ground->child(i);
        SCOPED_TRACE(d->name());
        EXPECT_EQ(d->name(), std::to_string(i + 1));
        auto* drone = d->Get<Boss_3_Drone>();
        ASSERT_NE(drone, nullptr);
        EXPECT_TRUE(drone->anim && drone->anim->HasParameter("shoot") && drone->anim->HasParameter("damage"));
        EXPECT_FALSE(d->child(0)->activeSelf()) << "the drone's look shows when it moves out";
        EXPECT_GE(drone->shootWeight.size(), drone->shootType.size());
        for (auto& c : drone->shootType) EXPECT_TRUE(c && c->pool);
    }
    auto* gun = C<Boss_3_Normal_Shoot>("Boss3/Boss");
    ASSERT_FALSE(gun->nozzleShot.empty());
    for (auto& n : gun->nozzleShot) EXPECT_TRUE(n && n->IsDescendantOf(boss->flyDroneParent.get()));
    GameObject* rows = w.Find("Obstacles");
    ASSERT_NE(rows, nullptr);
    for (GameObject* row : rows->children()) {
        EXPECT_GE(row->childCount(), boss->maxAppear - 1) << row->name();
        for (GameObject* b : row->children()) EXPECT_EQ(b->tag(), "Wall_Boss3");
    }
    auto* anim = O("Boss3/Boss")->Get<Animator>();
    EXPECT_TRUE(anim->HasParameter(GetParam() == 3 ? "deadEnd" : "dead"));
    for (const char* p : {"descend", "ascend", "obstacle", "move", "touhou"}) EXPECT_TRUE(anim->HasParameter(p)) << p;
}

TEST_P(Boss3SceneData, FortySecondsOfPlaySendTheDronesOutAndRaiseRows) {
    Open(GetParam());
    ClearTrace();
    for (int i = 0; i < 60 * 40; ++i) w.Frame(kFrame);
    EXPECT_TRUE(w.fatalError().empty()) << w.fatalError();
    EXPECT_EQ(Count("boss3_drones_out"), 1);
    EXPECT_GT(Count("drone_pattern"), 0);
    EXPECT_GT(Count("shot_volley"), 0);
    EXPECT_GT(Count("boss3_obstacle"), 0);
}

INSTANTIATE_TEST_SUITE_P(Boss3Phases, Boss3SceneData, ::testing::Values(2, 3));

} // namespace
} // namespace rf::boss3test
