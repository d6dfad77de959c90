// The small visual helpers: lines toward the ship, the timed switch-off and the movers.
#include "test_boss1_fixture.hpp"

#include "stage/AnimDisableObject.hpp"
#include "stage/LineController.hpp"
#include "stage/TrailController.hpp"

namespace rf::boss1test {
namespace {

// Runs small visual components in scenes written as JSON and compares where objects end up with
// speed times elapsed time. Each test loads its scene through the Boss1World fixture, steps frames
// or runs to a given time, then reads positions, angles or active flags back by object name.
// StageMover adds a parameter to the same fixture, so one test body covers both choices of axes.
class StageHelpers : public Boss1World {};

TEST_F(StageHelpers, LineShootsOutAtTenUnitsASecondThenFollowsTheShip) {
    Load(Json::array({At(Obj("Ship"), 0, 0, 20), Obj("End"),
                      Obj("Line", {{{"type", "LineRenderer"}},
                                   {{"type", "LineController"}, {"player", Ref("Ship")}, {"EndPos", Ref("End")}}})}));
    Frames(1);
    auto* line = C<LineRenderer>("Line");
    Frames(60);
    // One frame is taken off the clock, and the tolerance of 0.2 is a little more than one frame's
    // travel, 10 / 60 = 0.167.
    EXPECT_NEAR(O("End")->position().z, 10 * (Now() - kFrame), 0.2);
    // The 20 units take 2 s at this speed, so 2.2 s leaves some room.
    RunUntil(2.2);
    EXPECT_EQ(O("End")->position(), O("Ship")->position()) << "reached";
    O("Ship")->SetPosition(Vec3(3, 0, 20)); // the ship moves 3 units at once
    // Six frames are 0.1 s, enough for 1 of the 3 units.
    Frames(6);
    EXPECT_NEAR(O("End")->position().x, 1.0, 1e-3) << "the end lags at 10 units a second";
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->positions[0], O("Line")->position());
    EXPECT_EQ(line->positions[1], O("End")->position());
}

TEST_F(StageHelpers, TrailRecordsOnePointBehindItsHead) {
    Load(Json::array({At(Obj("Ship"), 5, 0, 0), At(Obj("End"), -2.5f, 0, 0),
                      Obj("Trail", {{{"type", "LineRenderer"}},
                                    {{"type", "TrailController"}, {"player", Ref("Ship")}, {"EndPos", Ref("End")}}})}));
    auto* trail = C<TrailController>("Trail");
    RunUntil(8); // the end creeps from x -2.5 to 5 at 1 unit a second
    EXPECT_EQ(trail->linecounter, 1);
    ASSERT_EQ(trail->points.size(), 2u);
    EXPECT_GT(trail->points[1].x, -1.f) << "recorded once its local x was past -1";
    // The upper bound shows that the point was taken once and left behind: one still following the
    // end would be at x 5 by now.
    EXPECT_LT(trail->points[1].x, 1.f);
    EXPECT_EQ(C<LineRenderer>("Trail")->positions.size(), 2u);
}

TEST_F(StageHelpers, TimedSwitchOffOnlyWhenAskedButCallableAlways) {
    // Both objects load inactive, so the test itself decides when they are enabled. They differ in
    // DisableOnEnable alone.
    Load(Json::array({Inactive(Obj("Fx", {{{"type", "AnimDisableObject"},
                                           {"objToDisable", Ref("Fx")},
                                           {"DisableOnEnable", false},
                                           {"delay", 0.3}}})),
                      Inactive(Obj("Fx2", {{{"type", "AnimDisableObject"},
                                            {"objToDisable", Ref("Fx2")},
                                            {"DisableOnEnable", true},
                                            {"delay", 0.3}}}))}));
    GameObject* fx = O("Fx");
    GameObject* fx2 = O("Fx2");
    fx->SetActive(true);
    fx2->SetActive(true);
    EXPECT_EQ(fx->eulerAngles(), Vec3(0)) << "no spin without the timed switch-off";
    RunUntil(0.4);
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_FALSE(fx2->activeSelf());
    // The direct call must work even though DisableOnEnable is false, and here the component
    // switches off its own object.
    fx->Get<AnimDisableObject>()->AnimDoneDisable();
    EXPECT_FALSE(fx->activeSelf());
}

struct MoveCase {
    bool local;
    Vec3 expected; // after 1 s of the default speed (0, 1, 0) on an object turned 90 degrees about z
};

// StageHelpers already brings the gtest base class, so just the parameter interface is added.
// TestWithParam would bring in a second one.
class StageMover : public StageHelpers, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(StageMover, MovesInItsOwnOrTheWorldsAxes) {
    // No speed is given, so the component's default is tested along with its axes.
    Json o = Obj("Mover", {{{"type", "SM_moveThisN"}, {"local", GetParam().local}}});
    o["rotation"] = {0, 0, 90};
    Load(Json::array({o}));
    RunUntil(1.0);
    const Vec3 p = O("Mover")->position();
    EXPECT_NEAR(p.x, GetParam().expected.x, 0.02);
    EXPECT_NEAR(p.y, GetParam().expected.y, 0.02);
}

INSTANTIATE_TEST_SUITE_P(StageAxes, StageMover,
                         ::testing::Values(MoveCase{true, Vec3(-1, 0, 0)}, // own up is world -x
                                           MoveCase{false, Vec3(0, 1, 0)}));

TEST_F(StageHelpers, SpinnerAndTimedDestroy) {
    Load(Json::array({Obj("Spin", {{{"type", "SM_rotateThisN"}, {"rotationSpeedX", 0}, {"rotationSpeedY", 45}}}),
                      Obj("Gone", {{{"type", "SM_destroyThisTimedN"}, {"destroyTime", 0.5}}})}));
    RunUntil(1.0);
    // The X speed is set to 0 so that the turn is about y alone and can be read straight from one
    // Euler angle.
    EXPECT_NEAR(O("Spin")->eulerAngles().y, 45, 0.1);
    EXPECT_EQ(w.FindPath("Gone"), nullptr);
}

} // namespace
} // namespace rf::boss1test
