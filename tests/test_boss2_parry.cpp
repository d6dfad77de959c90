// Boss 2's launcher of catchable shots: where a shot comes down, the arc, an exhausted pool, the
// landed shot that lingers and bursts, and the exchange with the real ship (catch, return).
#include "bosses/boss2/Boss_2_ParryableShot.hpp"
#include "bosses/boss2/Boss_2_Phase_3_PatternBul.hpp"
#include "bosses/boss2/Boss_2_Phase_3_SpecBullet.hpp"
#include "test_boss1_fixture.hpp"
#include "test_player_fixture.hpp"

#include <cmath>
#include <numbers>

// A namespace of its own keeps these helpers apart from the other boss tests' in a unity batch.
namespace rf::boss1test::boss2parry {
namespace {

// The launcher on a boss at z 30 with two launch points (the last is used), a pool of two shots
// outside the boss, and a plain ship.
Json LauncherScene(int shots = 2, bool linger = false) {
    Json pool = Json::array();
    for (int i = 0; i < shots; ++i) {
        Json comps = {{{"type", "SphereCollider"}, {"radius", 0.5}}, {{"type", "MeshRenderer"}, {"mesh", "sphere"}}};
        Json children = Json::array();
        if (linger) {
            comps.push_back({{"type", "Boss_2_Phase_3_SpecBullet"},
                             {"BulletRandomSpread", Ref("Shots/S" + std::to_string(i) + "/Spread")}});
            children.push_back(
                Inactive(Obj("Spread", {{{"type", "ShotController"}, {"kind", "Scatter"}, {"pool", Ref("Burst")}}})));
        }
        pool.push_back(Inactive(Obj("S" + std::to_string(i), comps, children)));
    }
    Json refs = Json::array();
    for (int i = 0; i < shots; ++i) refs.push_back(Ref("Shots/S" + std::to_string(i)));
    return Json::array({
        At(Tagged(Obj("Player"), "Player"), 0, -3, 0),
        At(Obj("Boss",
               {{{"type", "Boss_2_ParryableShot"},
                 {"angle", 10},
                 {"ObjToThrowOBJS", refs},
                 {"BossShootOriginOBJ", {Ref("Boss/Origin0"), Ref("Boss/Origin1")}}}},
               {At(Obj("Origin0"), -3, 0, 0), At(Obj("Origin1"), 0, 2, 0)}),
           0, 0, 30),
        Obj("Shots", Json::array(), pool),
        Obj("Burst", {{{"type", "ShotPool"}}}),
    });
}

class Boss2Launcher : public Boss1World {
protected:
    Boss_2_ParryableShot* launcher = nullptr;
    void Make(Json scene = LauncherScene()) {
        Load(scene, "Boss_2_Phase_3");
        Frames(1);
        launcher = C<Boss_2_ParryableShot>("Boss");
    }
    Vec3 LaunchFrom() const { return O("Boss/Origin1")->position() + Vec3(0, 0, -2); }
    // The shot's place at each frame while it is out, for up to 2 s.
    std::vector<Vec3> Flight(GameObject* shot) {
        std::vector<Vec3> at{shot->position()};
        for (int i = 0; i < 120 && shot->activeSelf(); ++i) {
            w.Frame(kFrame);
            if (shot->activeSelf()) at.push_back(shot->position());
        }
        return at;
    }
};

TEST_F(Boss2Launcher, UsesTheLastLaunchPointAndFindsTheShip) {
    Make();
    EXPECT_EQ(launcher->valBossShootOrigin, 1);
    EXPECT_EQ(launcher->LaunchPoint(), O("Boss/Origin1"));
    EXPECT_EQ(launcher->player(), O("Player"));
}

// An aimed shot comes down where the ship was at the launch, moved by playerOffsetZPOS; a ship
// that moves off is not followed.
TEST_F(Boss2Launcher, AnAimedShotLandsWhereTheShipWasAtLaunch) {
    for (float offset : {0.f, 3.f}) {
        Make();
        launcher->playerOffsetZPOS = offset;
        launcher->startAttack(0);
        GameObject* shot = launcher->ObjToThrow.get();
        ASSERT_EQ(shot, O("Shots/S0"));
        EXPECT_EQ(shot->tag(), "Bullet_Boss_Special_1");
        O("Player")->SetPosition(Vec3(2, -3, 0));
        const std::vector<Vec3> path = Flight(shot);
        EXPECT_NEAR(glm::distance(path.back(), Vec3(0, -3, offset)), 0, 1e-4) << "offset " << offset;
        EXPECT_FALSE(shot->activeSelf()) << "an instant landing hides it";
        EXPECT_FALSE(shot->Get<MeshRenderer>()->enabled());
        EXPECT_EQ(shot->position(), O("Boss")->position() + Vec3(0, 0, -5));
        w.ClearScene();
    }
}

// The arc: `angle` above the straight line at mid-flight, on it at both ends.
TEST_F(Boss2Launcher, TheArcLiftsByAngleAtMidFlight) {
    Make();
    launcher->startAttack(0);
    const Vec3 from = LaunchFrom(), to(0, -3, 0);
    const std::vector<Vec3> path = Flight(launcher->ObjToThrow.get());
    float highest = 0;
    for (const Vec3& p : path) {
        const float t = (p.z - from.z) / (to.z - from.z); // the straight part sets z
        const float lift = p.y - Lerp(from.y, to.y, t);
        EXPECT_NEAR(lift, 10 * std::sin(std::numbers::pi_v<float> * t), 1e-3f) << "at t " << t;
        highest = std::max(highest, lift);
    }
    EXPECT_NEAR(highest, 10, 1e-3f);
    EXPECT_NEAR(path.back().y, to.y, 1e-4f);
}

// A shot aimed to miss lands beside the ship, at least `distance` away along x and on the road
// (within +-6), at the ship's height and depth; both sides come up. The ship's x stays within the
// ring's radius (3.2).
TEST_F(Boss2Launcher, AShotAimedBesideTheShipKeepsItsDistance) {
    struct Case {
        float shipX, distance;
    };
    for (const Case c : {Case{0, 2}, Case{3.2f, 2}, Case{-3.2f, 2}, Case{0, 0}, Case{2, 3}}) {
        Make();
        launcher->distance = c.distance;
        launcher->playerOffsetZPOS = 1;
        int left = 0, right = 0;
        for (int i = 0; i < 300; ++i) {
            const Vec3 p = launcher->LandingPoint(Vec3(c.shipX, -3, 0), 1);
            EXPECT_GE(std::abs(p.x - c.shipX), c.distance - 1e-5f) << c.shipX << " " << p.x;
            EXPECT_LE(std::abs(p.x), 6.f + 1e-5f);
            EXPECT_EQ(p.y, -3.f);
            EXPECT_EQ(p.z, 1.f);
            (p.x < c.shipX ? left : right) += 1;
        }
        EXPECT_GT(left, 0) << "ship at " << c.shipX;
        EXPECT_GT(right, 0) << "ship at " << c.shipX;
        w.ClearScene();
    }
}

// With every shot out, the latest one is thrown again from the launch point; its old flight no
// longer moves it, and the other shot's flight is untouched.
TEST_F(Boss2Launcher, AnExhaustedPoolThrowsTheLatestShotAgain) {
    Make();
    launcher->startAttack(0);
    launcher->startAttack(1);
    GameObject* first = O("Shots/S0");
    GameObject* latest = O("Shots/S1");
    EXPECT_EQ(launcher->ObjToThrow.get(), latest);
    Frames(30);
    EXPECT_EQ(launcher->FlightsInAir(), 2);
    launcher->startAttack(0);
    EXPECT_EQ(launcher->ObjToThrow.get(), latest);
    EXPECT_EQ(launcher->FlightsInAir(), 2) << "the relaunched shot has one flight";
    // one step of the new flight from the launch point (the old one had it half way to the ship)
    EXPECT_LT(glm::distance(latest->position(), LaunchFrom()), 1.f) << "back at the launch point";
    Frames(40); // the first flights are over by now
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(latest->activeSelf()) << "its new flight has 1 s from the relaunch";
    Frames(25);
    EXPECT_FALSE(latest->activeSelf());
    EXPECT_NEAR(Events("boss_throw").back()["x"].get<float>(), 0, 1e-5);
}

// Mending the mortar's clean-up: stopping every flight hides every shot that was in the air,
// not only the latest one, so none hangs where its flight was cut.
TEST_F(Boss2Launcher, StoppingTheFlightsLeavesNoShotHanging) {
    Make();
    launcher->startAttack(0);
    Frames(10);
    launcher->startAttack(1);
    Frames(10);
    launcher->StopCorForMoment();
    EXPECT_FALSE(O("Shots/S0")->activeSelf());
    EXPECT_FALSE(O("Shots/S1")->activeSelf());
    EXPECT_EQ(launcher->FlightsInAir(), 0);
    launcher->StopCor();
    EXPECT_FALSE(launcher->enabled());
}

// A landed shot that lingers: it stays where it came down and bursts for its timer, then hides
// 5 units nearer; a shot without a burst of its own vanishes at once instead of lying there.
TEST_F(Boss2Launcher, ALandedShotLingersBurstsAndVanishes) {
    struct Case {
        bool withBurst;
        bool stays;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        Make(LauncherScene(2, c.withBurst));
        launcher->bulletDissapearInstant = false;
        launcher->bulletDissapearTiming = 2;
        launcher->startAttack(0);
        GameObject* shot = launcher->ObjToThrow.get();
        Frames(62);
        EXPECT_EQ(shot->activeSelf(), c.stays);
        if (c.withBurst) {
            EXPECT_NEAR(glm::distance(shot->position(), Vec3(0, -3, 0)), 0, 1e-4);
            EXPECT_TRUE(O("Shots/S0/Spread")->activeSelf()) << "the burst is on";
            EXPECT_GT(C<ShotPool>("Burst")->Live(), 0);
            RunUntil(Now() + 2.1);
            EXPECT_FALSE(shot->activeSelf());
            EXPECT_FALSE(O("Shots/S0/Spread")->activeSelf());
            EXPECT_NEAR(shot->position().z, -5, 1e-4);
        }
        w.ClearScene();
    }
}

// A lingering shot thrown again before its timer is over keeps flying: the old linger is cut.
TEST_F(Boss2Launcher, AShotThrownAgainForgetsItsLastLinger) {
    Make(LauncherScene(1, true));
    launcher->bulletDissapearInstant = false;
    launcher->bulletDissapearTiming = 1;
    launcher->startAttack(0);
    Frames(70);               // landed, lingering
    launcher->startAttack(0); // the pool is out: the same shot again
    Frames(40);               // past the old linger's end
    EXPECT_TRUE(O("Shots/S0")->activeSelf());
    EXPECT_FALSE(O("Shots/S0/Spread")->activeSelf());
}

// Switched off, the object of a Boss_2_Phase_3_PatternBul fires nothing: its controller is inactive.
TEST_F(Boss2Launcher, APatternStartedAsItsObjectIsSwitchedOffFiresNothing) {
    Load(Json::array({Obj("Pool", {{{"type", "ShotPool"}}}),
                      Obj("Burst", {{{"type", "ShotController"}, {"pool", Ref("Pool")}, {"interval", 0.1}},
                                    {{"type", "Boss_2_Phase_3_PatternBul"}}})}));
    Frames(2);
    O("Burst")->SetActive(false);
    RunUntil(Now() + 1.6);
    EXPECT_EQ(C<ShotController>("Burst")->volleysFired, 0);
    EXPECT_FALSE(O("Burst")->activeSelf());
}

} // namespace
} // namespace rf::boss1test::boss2parry

namespace rf::playertest {
namespace {

// The real ship against Boss 2's launcher: the shield catches the shot it meets and throws it to
// BossParryTo; the launcher's flight lets go of it.
class Boss2Catch : public PlayerWorld {
protected:
    Boss_2_ParryableShot* launcher = nullptr;
    void Make() {
        Json scene = PlayerScene();
        for (Json& o : scene)
            if (o.value("name", "") == "Launcher") {
                o["components"] = {{{"type", "Boss_2_ParryableShot"},
                                    {"angle", 6},
                                    {"distance", 3},
                                    {"ObjToThrowOBJS", {Ref_("Shots/S0"), Ref_("Shots/S1")}},
                                    {"BossShootOriginOBJ", {Ref_("Launcher/Mouth")}}}};
                o["children"] = {{{"name", "Mouth"}, {"position", {0, 2, 0}}}};
            }
        Json shots = {{"name", "Shots"}, {"children", Json::array()}};
        for (const char* n : {"S0", "S1"})
            shots["children"].push_back({{"name", n},
                                         {"active", false},
                                         {"components",
                                          {{{"type", "SphereCollider"}, {"radius", 0.5}},
                                           {{"type", "BulletBehav"}, {"bulletNormal", false}},
                                           {{"type", "MeshRenderer"}, {"mesh", "sphere"}}}}});
        scene.push_back(shots);
        Build(scene, "Boss_2_Phase_3");
        launcher = At("Launcher")->Get<Boss_2_ParryableShot>();
    }
};

// Phase 3's scatter: one shot at the ship, one beside it, launched in one frame. The ship catches
// the first (not the latest launch): only the ship moves it from then on, all the way to the boss,
// while the other comes down beside the ship as drawn.
TEST_F(Boss2Catch, TheCaughtShotIsTheOneLetGoEvenWhenAnotherWasLaunchedLater) {
    Make();
    launcher->startAttack(0);
    launcher->startAttack(1);
    GameObject* aimed = At("Shots/S0");
    GameObject* beside = At("Shots/S1");
    RunFor(0.85);
    Hold("Fire3", true);
    Frames(1);
    Hold("Fire3", false);
    RunFor(0.2);
    ASSERT_EQ(Events("parry").size(), 1u);
    EXPECT_EQ(Events("parry")[0]["caught"], "S0");
    EXPECT_EQ(Events("throw_caught")[0]["shot"], "S0");
    EXPECT_EQ(aimed->tag(), "PlayerBulletSuccessParry");
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 10);

    const double caught = Events("parry")[0]["t"].get<double>();
    RunFor(caught + 1.0 + 2 * kDt - w.time().gameTime);
    EXPECT_LT(glm::distance(aimed->position(), At("BossTarget")->position()), 0.01f) << "thrown back whole";
    EXPECT_FALSE(beside->activeSelf()) << "the other shot landed";
    const auto missed = Events("throw_missed");
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0]["shot"], "S1");
    const auto throws = Events("boss_throw");
    ASSERT_EQ(throws.size(), 2u);
    EXPECT_GE(std::abs(throws[1]["x"].get<float>() - Ship()->position().x), 3.f - 1e-5f);
}

TEST_F(Boss2Catch, AnUncaughtShotCostsThreePoints) {
    Make();
    launcher->startAttack(0);
    RunFor(1.1);
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 7);
    EXPECT_TRUE(Events("parry").empty());
    EXPECT_FALSE(At("Shots/S0")->activeSelf());
}

} // namespace
} // namespace rf::playertest
