// The special-shot exchange from the ship's side, against a launcher of the tests' own: a shot
// that meets the shield's catch window is caught, its launcher stopped, and it is thrown back;
// the end of the throw makes the shield ready again.
#include "test_player_fixture.hpp"

namespace rf::playertest {

RF_CLASS(PlayerTestLauncher) {
    c.Field("shot", &PlayerTestLauncher::shot)
        .Field("mouth", &PlayerTestLauncher::mouth)
        .Field("target", &PlayerTestLauncher::target)
        .Field("flightTime", &PlayerTestLauncher::flightTime)
        .Op("StopLaunch", &PlayerTestLauncher::StopLaunch);
}

namespace {

class PlayerParry : public PlayerWorld {
protected:
    // Launches the shot and raises the shield `shieldAfter` s later; the shot lands 1 s after its
    // launch. Returns the game time at which the shield went up.
    double LaunchAndShieldAfter(double shieldAfter) {
        Launcher()->Launch();
        RunFor(shieldAfter - kDt);
        Hold("Fire3", true);
        w.Frame(kDt);
        Hold("Fire3", false);
        return w.time().gameTime;
    }
    bool ShieldReady() const { return At("Canvas/ShieldParryBut")->Get<Image>()->raycastTarget; }
};

TEST_F(PlayerParry, ACatchStopsTheLauncherAndThrowsTheShotBack) {
    Build(PlayerScene());
    const double up = LaunchAndShieldAfter(0.9);
    RunFor(0.15);
    ASSERT_EQ(Launcher()->stops, 1) << "caught inside the 0.2 s window";
    EXPECT_EQ(Shot()->tag(), "PlayerBulletSuccessParry");
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 10);
    ASSERT_EQ(Events("parry").size(), 1u);
    const double caught = Events("parry")[0]["t"].get<double>();
    EXPECT_LT(caught - up, 0.2);

    // the throw: only the ship moves the shot now, toward the boss, easing in
    RunFor(caught + 0.5 - w.time().gameTime);
    const float zHalf = Shot()->position().z;
    EXPECT_GT(zHalf, 5.f);
    EXPECT_LT(zHalf, 40.f);
    EXPECT_FALSE(ShieldReady()) << "the shield's cooldown is running";
    EXPECT_TRUE(Stats()->shieldActivate);

    // 1 s after the catch: on the target, hidden, the shield reset and ready again at once, long
    // before its 4 s cooldown and while the shield's own 2 s are not over
    RunFor(caught + 1.0 + 2 * kDt - w.time().gameTime);
    EXPECT_LT(glm::distance(Shot()->position(), At("BossTarget")->position()), 0.01f);
    EXPECT_FALSE(Shot()->Get<MeshRenderer>()->enabled());
    EXPECT_TRUE(ShieldReady());
    EXPECT_FALSE(Stats()->ParryActivate);
    EXPECT_FALSE(Stats()->shieldActivate);
    EXPECT_TRUE(Stats()->Attackable);
    EXPECT_FALSE(At("Player/ShieldEffect")->activeSelf());
    EXPECT_LT(w.time().gameTime - up, 2.0);

    Tap("Fire3");
    EXPECT_EQ(Events("shield").size(), 4u) << "up, window closed, reset, and up again";
    EXPECT_EQ(Events("shield").back()["state"], "up");

    RunFor(0.6);
    EXPECT_EQ(Shot()->position(), At("BossTarget")->position() + Vec3(0, 0, -5));
}

TEST_F(PlayerParry, AShotArrivingAfterTheWindowIsNotCaughtAndDoesNoHarm) {
    Build(PlayerScene());
    LaunchAndShieldAfter(0.7); // lands 0.3 s after the shield went up
    RunFor(0.5);
    EXPECT_EQ(Launcher()->stops, 0);
    EXPECT_EQ(Shot()->tag(), "Bullet_Boss_Special_1");
    EXPECT_TRUE(Shot()->activeSelf()) << "the ship leaves it alone";
    EXPECT_LT(glm::distance(Shot()->position(), Ship()->position()), 0.01f);
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 10);
    EXPECT_TRUE(Events("parry").empty());
}

// Which launcher the catch stops, and where the shot goes, by the scene's boss flag.
struct LauncherCase {
    const char* flag;
    const char* scene;
    const char* throwTo;
};

class PlayerParryLauncher : public PlayerWorld, public ::testing::WithParamInterface<LauncherCase> {};

TEST_P(PlayerParryLauncher, IsStoppedAndTheShotGoesToItsTarget) {
    const LauncherCase c = GetParam();
    Build(PlayerScene({.bossFlag = c.flag}), c.scene);
    Launcher()->Launch();
    RunFor(0.9);
    Con()->UseShieldParry(); // the tutorial's controls are off: raise it directly
    RunFor(0.2);
    EXPECT_EQ(Launcher()->stops, 1);
    ASSERT_TRUE(Stats()->BossParryTo);
    EXPECT_EQ(Stats()->BossParryTo.get(), At(c.throwTo));
    RunFor(1.0);
    EXPECT_LT(glm::distance(Shot()->position(), At(c.throwTo)->position()), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Flags, PlayerParryLauncher,
                         ::testing::Values(LauncherCase{"Boss1", "Boss_1_Phase_1", "Launcher/Mouth"},
                                           LauncherCase{"Boss2", "Boss_2_Phase_2", "BossTarget"},
                                           LauncherCase{"Boss3", "Boss_3_Phase_1", "BossTarget"},
                                           LauncherCase{"Tutor", "Tutorial", "BossTarget"}),
                         [](const auto& p) { return std::string(p.param.flag); });

} // namespace
} // namespace rf::playertest
