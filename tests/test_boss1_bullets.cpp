// Boss 1's bullets (straight, spiral, semi-homing) and its laser columns.
#include "test_boss1_fixture.hpp"

#include "bosses/boss1/Boss1_Bullet_1_Behav.hpp"
#include "bosses/boss1/Boss1_Bullet_2_Behav.hpp"

#include <cmath>

namespace rf::boss1test {
namespace {

// The ship's ring of 8 waypoints (radius 3.2, waypoint 0 at the bottom) and one holder with its
// bullet, on the ring's axis at depth 30.
Json BulletScene() {
    Json wps = Json::array(), refs = Json::array();
    for (int i = 0; i < 8; ++i) {
        const float a = float(M_PI) * (1.5f + 0.25f * float(i));
        wps.push_back(At(Obj("WP" + std::to_string(i)), 3.2f * std::cos(a), 3.2f * std::sin(a), 0));
        refs.push_back(Ref("Ring/WP" + std::to_string(i)));
    }
    return Json::array({
        Obj("Ring", {{{"type", "EditorPathScript"}, {"Loop", true}, {"path_objs", refs}}}, wps),
        At(Obj("Pool", {},
               {Inactive(Obj("Holder", {},
                             {Obj("Bullet", {{{"type", "Boss1_Bullet_1_Behav"},
                                              {"PathToFollow", Ref("Ring")},
                                              {"MovingPatternSpeed", 4}}})}))}),
           0, 0, 30),
    });
}

class Boss1Bullet : public Boss1World {
protected:
    GameObject* holder = nullptr;
    GameObject* bullet = nullptr;
    Boss1_Bullet_1_Behav* b = nullptr;

    void SetUp() override {
        Load(BulletScene(), "Boss_1_Phase_1");
        holder = O("Pool/Holder");
        bullet = O("Pool/Holder/Bullet");
        b = bullet->Get<Boss1_Bullet_1_Behav>();
    }
    // As the gun fires: settings, place the bullet, show the bullet, then the holder.
    void Fire(Vec3 at, bool spiral, float speed) {
        b->moveSpiral = spiral;
        b->MovingToPlayerSpeed = speed;
        bullet->SetPosition(at);
        bullet->SetActive(true);
        holder->SetActive(true);
    }
};

TEST_F(Boss1Bullet, HomingFromWaypointZeroHeadsForTheShipAtItsOwnDepth) {
    b->PlayerWaypoint = 0;
    b->PlayerPos = Vec3(0, -3.2f, 0);
    Fire(Vec3(2, 1, 30), false, 10);
    const double t0 = Now();
    float lastDist = 1e9f;
    for (int i = 0; i < 90; ++i) { // 4 units a second toward it
        Frames(1);
        const Vec3 p = bullet->position();
        EXPECT_NEAR(p.z, 30 - 10 * (Now() - t0), 0.21) << "only the holder's flight changes the depth";
        const float d = glm::length(Vec2(p.x, p.y) - Vec2(0, -3.2f));
        EXPECT_LE(d, lastDist + 1e-4f);
        lastDist = d;
    }
    EXPECT_LT(lastDist, 1e-3f) << "it reaches the ship's recorded x and y";
}

// Walking the ring: within 0.5 of the waypoint it steers to, a homing bullet moves on to the next
// one in its direction, wrapping at the ends.
struct WalkCase {
    bool goRight;
    int from, next;
};

class Boss1Walk : public Boss1Bullet, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Boss1Walk, StepsToTheNextWaypointWithWrap) {
    const WalkCase& c = GetParam();
    b->GoRight = c.goRight;
    b->PlayerWaypoint = 3 == c.from ? 4 : 3; // never the one it stands on
    b->currentWaypointID = c.from;
    const Vec3 wp = O("Ring/WP" + std::to_string(c.from))->position();
    Fire(wp + Vec3(0.2f, 0, 0), false, 0);
    Frames(3); // one or two physics steps; the next waypoint is far out of reach

    EXPECT_EQ(b->currentWaypointID, c.next);
}

INSTANTIATE_TEST_SUITE_P(Boss1Cases, Boss1Walk,
                         ::testing::Values(WalkCase{false, 0, 7}, WalkCase{true, 7, 0}, WalkCase{true, 2, 3},
                                           WalkCase{false, 5, 4}));

TEST_F(Boss1Bullet, SpiralTurnsTheHolderAndReuseKeepsTheTurn) {
    b->MovingPatternSpeed = 60;
    const double t0 = Now();
    Fire(Vec3(0, -3.6f, 30), true, 8);
    Frames(30);
    const Quat turned = holder->localRotation();
    const float deg = glm::degrees(glm::angle(turned));
    EXPECT_NEAR(deg, 60 * (Now() - t0), 60 * 0.02 + 1e-3) << "60 degrees a second, one physics step at a time";
    // the bullet circles the axis at its own radius
    EXPECT_NEAR(glm::length(Vec2(bullet->position())), 3.6f, 1e-3f);
    holder->SetActive(false);
    EXPECT_EQ(holder->localPosition(), Vec3(0));
    EXPECT_EQ(holder->localRotation(), turned) << "only the position is reset";
    EXPECT_EQ(b->currentWaypointID, 0);
}

TEST_F(Boss1Bullet, LeavesPastTheCameraAndFreesItsHolder) {
    b->PlayerWaypoint = 2;
    Fire(Vec3(0, -3.6f, -14.5f), false, 10);
    Frames(4);
    EXPECT_TRUE(holder->activeSelf());
    Frames(4);
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_FALSE(bullet->activeSelf());
    EXPECT_EQ(b->PlayerWaypoint, -1);
    EXPECT_EQ(holder->localPosition(), Vec3(0));
}

TEST_F(Boss1World, ColumnSticksToItsMuzzleAtFixedDepth) {
    Load(Json::array({At(Obj("Muzzle"), 1, 2, 30),
                      Obj("Column", {{{"type", "Boss1_Bullet_2_Behav"}, {"objToFollow", Ref("Muzzle")}}})}));
    Frames(1);
    EXPECT_EQ(O("Column")->position(), Vec3(1, 2, 10.5f));
    O("Muzzle")->SetPosition(Vec3(-3, 0.5f, 25));
    Frames(1);
    EXPECT_EQ(O("Column")->position(), Vec3(-3, 0.5f, 10.5f));
}

} // namespace
} // namespace rf::boss1test
