// Boss 1's phase-2 minion group: its opening moves, its shooting cycle and its turn rate.
#include "test_boss1_fixture.hpp"

#include "bosses/boss1/Boss1_Shoot_Behav.hpp"
#include "bosses/boss1/Boss_1_Phase_2_Additional_Behav.hpp"

namespace rf::boss1test {
namespace {

Json GroupScene(int shootAmount) {
    const Json holder = Inactive(Obj("Holder", {}, {Obj("Bullet", {{{"type", "Boss1_Bullet_1_Behav"}}})}));
    return Json::array({
        Obj("GameManager", {{{"type", "_GameManager"}, {"delayTime", 3}}}),
        At(Obj("Pool"), 0, 0, 20),
        At(Obj("CecungukPhase2",
               {{{"type", "Boss_1_Phase_2_Additional_Behav"},
                 {"gameManager", Ref("GameManager")},
                 {"bossShoot", Ref("CecungukPhase2")},
                 {"EndPosition", {{-3.4, 0, 0}, {3.4, 0, 0}}},
                 {"MovePosition", {{0, 0, 13}, {0, 0, 15}, {0, 0, 17}, {0, 0, 19}, {0, 0, 21}}},
                 {"spintSpeed", 40}},
                {{"type", "Boss1_Shoot_Behav"},
                 {"Bullet1Parent", Ref("Pool")},
                 {"Bullet1", holder},
                 {"Bullet1AmountToSpawn", 60},
                 {"shootAmount", shootAmount},
                 {"BulletSpawnLocation", {Ref("CecungukPhase2/A/M"), Ref("CecungukPhase2/B/M")}}}},
               {Inactive(At(Obj("A", {}, {Obj("M")}), -0.6f, 0, 0)),
                Inactive(At(Obj("B", {}, {Obj("M")}), 0.6f, 0, 0))}),
           0, 20, 21),
    });
}

class Boss1Group : public Boss1World {
protected:
    Boss_1_Phase_2_Additional_Behav* group = nullptr;
    Boss1_Shoot_Behav* gun = nullptr;
    void Make(int shootAmount = 20) {
        Load(GroupScene(shootAmount), "Boss_1_Phase_2");
        group = C<Boss_1_Phase_2_Additional_Behav>("CecungukPhase2");
        gun = C<Boss1_Shoot_Behav>("CecungukPhase2");
    }
    double FirstSpin() const {
        for (const Json& e : Events("boss_attack"))
            if (e["kind"] == "BulletBehav1SameLocation" || e["kind"] == "BulletBehav22DiffLocat")
                return e["t"].get<double>();
        return -1;
    }
};

// delayTime 3: moving from 3 s, spreading from 5 s, the first spin attack at 11 s (3 + 2 + 2 + 1 + 3).
TEST_F(Boss1Group, OpeningMovesThenFirstSpinAttackAtElevenSeconds) {
    Make();
    RunUntil(2.95);
    EXPECT_FALSE(O("CecungukPhase2/A")->activeSelf());
    EXPECT_EQ(Count("minion_group_move"), 0);
    RunUntil(3.05);
    EXPECT_TRUE(O("CecungukPhase2/A")->activeSelf());
    EXPECT_EQ(Count("minion_group_move"), 1);
    RunUntil(4.9);
    EXPECT_EQ(O("CecungukPhase2/A")->localPosition(), Vec3(-0.6f, 0, 0)) << "the halves wait for the move";
    EXPECT_EQ(O("CecungukPhase2")->localPosition(), Vec3(0, 0, 21)) << "arrived within the 2 s";
    RunUntil(5.2);
    EXPECT_LT(O("CecungukPhase2/A")->localPosition().x, -0.6f);
    RunUntil(7.1);
    EXPECT_EQ(O("CecungukPhase2/A")->localPosition(), Vec3(-3.4f, 0, 0));
    EXPECT_EQ(O("CecungukPhase2/B")->localPosition(), Vec3(3.4f, 0, 0));
    EXPECT_FALSE(group->startSpin);
    RunUntil(11.2);
    EXPECT_TRUE(group->startSpin);
    EXPECT_NEAR(FirstSpin(), 11.0, 3 * kFrame);
}

// The cycle cuts the pattern after timerShoot s, finished or not, and its end report never comes.
TEST_F(Boss1Group, CycleCutsTheSpinAttackWithoutItsEndReport) {
    Make(400); // 20 s of bullets
    RunUntil(11.2);
    ASSERT_GT(FirstSpin(), 0);
    RunUntil(14.9);
    const int fired = gun->bulletsFired;
    EXPECT_GT(fired, 50);
    RunUntil(15.2);
    const int cut = gun->bulletsFired;
    RunUntil(16);
    EXPECT_EQ(gun->bulletsFired, cut) << "the pattern ended at 15 s";
    EXPECT_FALSE(gun->IsScheduled("Delay")) << "no end report";
    EXPECT_FALSE(group->spinFlag);
    EXPECT_TRUE(group->IsScheduled("StartShoot"));
}

TEST_F(Boss1Group, FourthBreakSendsTheGroupToPositionZero) {
    Make();
    RunUntil(5.5);
    const float z[] = {19, 17, 15, 13};
    for (int i = 0; i < 4; ++i) {
        group->StartMoveGetHit();
        RunUntil(Now() + 2.05);
        EXPECT_EQ(O("CecungukPhase2")->localPosition(), Vec3(0, 0, z[i])) << "break " << i + 1;
    }
    EXPECT_EQ(group->counter, 0);
}

// The turn rate: toward +-target while shooting, back to +-rest otherwise; a rate on the far
// side of its goal is set to it at once.
struct SpinCase {
    float rate;
    bool shooting, right;
    float expected; // after one step of 0.1 s with target 40, rest 10, acceleration 35
};

class Boss1SpinRate : public ::testing::TestWithParam<SpinCase> {};

TEST_P(Boss1SpinRate, FollowsTheRule) {
    const SpinCase& c = GetParam();
    EXPECT_FLOAT_EQ(NextSpinRate(c.rate, c.shooting, c.right, 40, 10, 35, 0.1f), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Boss1Table, Boss1SpinRate,
                         ::testing::Values(SpinCase{0, true, true, 3.5f}, SpinCase{-20, true, true, -16.5f},
                                           SpinCase{40, true, true, 40}, SpinCase{55, true, true, 40},
                                           SpinCase{0, true, false, -3.5f}, SpinCase{-50, true, false, -40},
                                           SpinCase{30, false, true, 26.5f}, SpinCase{8, false, true, 10},
                                           SpinCase{8, false, false, -10}, SpinCase{-30, false, false, -26.5f},
                                           SpinCase{-10, false, false, -10}));

TEST_F(Boss1World, DefaultShootingTurnIsSlowerThanTheRest) {
    // with the default spintSpeed of 5 the shooting turn heads down from 10 and stays at 5
    float r = 10;
    for (int i = 0; i < 60; ++i) r = NextSpinRate(r, true, true, 5, 10, 35, 1.f / 60);
    EXPECT_FLOAT_EQ(r, 5);
}

} // namespace
} // namespace rf::boss1test
