// Boss 3's ground drones: their set-up, their hits, their walks and their patterns.
#include "test_boss3_phase23_scene.hpp"

#include "state/StaticVal.hpp"

#include <set>

namespace rf::boss3test::drones {
namespace {

TEST_F(Boss3Cycle, DronesTakeTheirNumbersEndsAndHealthBeforeTheFirstFrame) {
    Boss3Rig r;
    r.droneHealth = 7;
    Make(r);
    Frames(1);
    struct Expect {
        Boss_3_Drone* d;
        int id;
        float goalX, restX;
    };
    for (const Expect& e : {Expect{d1, 1, 1, 0.5f}, Expect{d2, 2, -1, -0.5f}}) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(e.d->droneID(), e.id);
        EXPECT_EQ(e.d->health, 7);
        EXPECT_EQ(e.d->healthCounter(), 7);
        EXPECT_EQ(e.d->goalPos, Vec3(e.goalX, -1, -3)) << "replaced by the drone's number";
        EXPECT_EQ(e.d->alonePos1(), Vec3(-5, -1, -3));
        EXPECT_EQ(e.d->alonePos2(), Vec3(5, -1, -3));
        EXPECT_EQ(e.d->resetPos(), Vec3(e.restX, 0, 0));
        EXPECT_FALSE(e.d->ready);
    }
}

// Bullets to beat a drone: each takes the whole part of the bonus damage plus one point.
struct HitCase {
    int droneHealth;
    float cpd;
    int bullets;
};

class Boss3DroneHits : public Boss3Cycle, public ::testing::WithParamInterface<HitCase> {};

TEST_P(Boss3DroneHits, FallsToItsLastBulletAndWithdrawsHealed) {
    const HitCase& c = GetParam();
    Boss3Rig r;
    r.droneHealth = c.droneHealth;
    Make(r);
    UntilDronesReady();
    StaticVal::cpd = c.cpd;
    for (int i = 0; i < c.bullets - 1; ++i) Hit(d1);
    EXPECT_TRUE(d1->ready) << "still standing after " << c.bullets - 1;
    EXPECT_TRUE(BulletUsed(0)) << "a bullet that hits is used up";
    Hit(d1);
    EXPECT_FALSE(d1->ready);
    EXPECT_EQ(d1->healthCounter(), c.droneHealth) << "healed for the next cycle";
    EXPECT_EQ(boss->droneCounter, 1);
    EXPECT_EQ(Count("boss3_descend"), 0) << "one drone still stands";
    RunUntil(Now() + 2.1);
    EXPECT_EQ(d1->gameObject()->localPosition(), d1->resetPos()) << "back at rest in 2 s";
    StaticVal::cpd = 0;
}

INSTANTIATE_TEST_SUITE_P(Boss3Table, Boss3DroneHits,
                         ::testing::Values(HitCase{10, 0, 10}, HitCase{10, 2.7f, 4}, HitCase{10, 0.9f, 10},
                                           HitCase{1, 0, 1}, HitCase{3, 5, 1}));

// Bullets pass a drone that is moving out or back: no hit, the bullet flies on.
TEST_F(Boss3Cycle, BulletsPassADroneThatIsNotInPlace) {
    Make();
    RunUntil(2.5); // moving out since 1.5 s
    ASSERT_FALSE(d1->ready);
    Hit(d1);
    EXPECT_FALSE(BulletUsed(0));
    EXPECT_EQ(d1->healthCounter(), 10);
    UntilDronesReady();
    Beat(d1);
    const int counter = boss->droneCounter;
    Hit(d1); // on its way back
    EXPECT_FALSE(BulletUsed(bullets - 1));
    EXPECT_EQ(boss->droneCounter, counter);
}

TEST_F(Boss3Cycle, BothDronesFallingInOneFrameBringTheBossDownOnce) {
    Boss3Rig r;
    r.droneHealth = 1;
    Make(r);
    UntilDronesReady();
    Hit(d1);
    Hit(d2);
    Hit(d2); // a third bullet in the same frame finds nothing standing
    EXPECT_EQ(boss->droneCounter, 0);
    EXPECT_EQ(Count("boss3_descend"), 1);
    EXPECT_EQ(Count("drone_beaten"), 2);
}

// Walking: both up, each walks between its start point and its goal (x = +-1), turning both at
// once; one left, it sweeps the whole width and turns at either end.
TEST_F(Boss3Cycle, TwoDronesWalkBetweenStartAndGoalAndTurnTogether) {
    Boss3Rig r;
    r.droneShootWeight = 0;
    r.droneMoveWeight = 0; // always fire: the test steers the walk itself
    Make(r);
    UntilDronesReady();
    boss->CancelScheduled("InitiateDroneMovement");
    boss->GroundDroneShoot(false);
    boss->droneMove = true;
    boss->droneToGoal = true;
    float lo1 = 99, hi1 = -99, lo2 = 99, hi2 = -99;
    int turns = 0;
    bool last = true;
    for (int i = 0; i < 60 * 3; ++i) { // 2 units at 3 u/s: a leg takes 0.67 s
        Frames(1);
        const float x1 = d1->gameObject()->localPosition().x, x2 = d2->gameObject()->localPosition().x;
        lo1 = std::min(lo1, x1), hi1 = std::max(hi1, x1), lo2 = std::min(lo2, x2), hi2 = std::max(hi2, x2);
        if (boss->droneToGoal != last) ++turns, last = boss->droneToGoal;
    }
    EXPECT_EQ(lo1, 1.f);
    EXPECT_EQ(hi1, 3.f);
    EXPECT_EQ(hi2, -1.f);
    EXPECT_EQ(lo2, -3.f);
    EXPECT_GE(turns, 4) << "one shared flag: the first to arrive turns both";
    EXPECT_LE(turns, 5);
}

TEST_F(Boss3Cycle, ALoneDroneSweepsFromMinusFiveToFiveAndBack) {
    Boss3Rig r;
    r.droneShootWeight = 0;
    r.droneMoveWeight = 0;
    Make(r);
    UntilDronesReady();
    boss->CancelScheduled("InitiateDroneMovement");
    boss->GroundDroneShoot(false);
    Beat(d1);
    boss->droneMove = true;
    boss->droneToGoal = false; // toward x = 5
    GameObject* lone = d2->gameObject();
    float lo = 99, hi = -99;
    std::vector<bool> turns;
    bool last = boss->droneToGoal;
    for (int i = 0; i < 60 * 9; ++i) { // 10 units take 3.3 s: 9 s hold two turns
        Frames(1);
        lo = std::min(lo, lone->localPosition().x);
        hi = std::max(hi, lone->localPosition().x);
        if (boss->droneToGoal != last) turns.push_back(last = boss->droneToGoal);
    }
    EXPECT_EQ(hi, 5.f);
    EXPECT_EQ(lo, -5.f);
    ASSERT_GE(turns.size(), 2u);
    EXPECT_TRUE(turns[0]) << "at x = 5 it turns for -5";
    EXPECT_FALSE(turns[1]);
    EXPECT_EQ(d1->gameObject()->localPosition(), d1->resetPos()) << "the beaten one stays at rest";
}

// The pattern draw runs r from 1 up to, not including, the weights' sum: with weights 1 and 2 the
// draw is 1 or 2, and the first pattern (weight 1) wins only r = 1.
struct PatternCase {
    std::vector<int> weights;
    int pattern; // the only one ever drawn, or -1 for either
};

class Boss3DronePatterns : public Boss3Cycle, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(Boss3DronePatterns, FiresAfterOneAndAHalfSecondsByWeight) {
    const PatternCase& c = GetParam();
    Boss3Rig r;
    r.droneWeight = c.weights;
    Make(r);
    UntilDronesReady();
    boss->CancelScheduled("InitiateDroneMovement");
    std::set<int> drawn;
    for (int round = 0; round < 40; ++round) {
        ClearTrace();
        d1->Shoot(true);
        EXPECT_TRUE(d1->gameObject()->Get<Animator>()->GetBool("shoot"));
        RunUntil(Now() + 1.45);
        EXPECT_EQ(Count("drone_pattern"), 0);
        RunUntil(Now() + 0.1);
        const auto ev = Events("drone_pattern");
        ASSERT_EQ(ev.size(), 1u);
        const int p = ev[0]["pattern"];
        drawn.insert(p);
        EXPECT_TRUE(d1->gameObject()->child(1 + p)->activeSelf());
        d1->Shoot(false);
        EXPECT_FALSE(d1->gameObject()->child(1)->activeSelf());
        EXPECT_FALSE(d1->gameObject()->child(2)->activeSelf());
        EXPECT_FALSE(d1->gameObject()->Get<Animator>()->GetBool("shoot"));
    }
    if (c.pattern >= 0) EXPECT_EQ(drawn, std::set<int>{c.pattern});
    else EXPECT_EQ(drawn.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Boss3Table, Boss3DronePatterns,
                         ::testing::Values(PatternCase{{1, 1}, 0}, PatternCase{{0, 3}, 1}, PatternCase{{2, 3}, -1},
                                           PatternCase{{1, 2, 9}, -1}));

TEST_F(Boss3Cycle, ShootOnADroneNotInPlaceOrCancelledFiresNothing) {
    Make();
    RunUntil(2.5);
    d1->Shoot(true); // moving out
    UntilDronesReady();
    boss->CancelScheduled("InitiateDroneMovement");
    d2->Shoot(true);
    RunUntil(Now() + 0.5);
    d2->Shoot(false);
    RunUntil(Now() + 2);
    EXPECT_EQ(Count("drone_pattern"), 0);
}

} // namespace
} // namespace rf::boss3test::drones
