// The dash along the ring and the shield's timeline.
#include "test_player_fixture.hpp"

#include "player/EditorPathScript.hpp"

namespace rf::playertest {
namespace {

using PlayerDash = PlayerWorld;
using PlayerShield = PlayerWorld;

TEST_F(PlayerDash, MovesAboutOneUnitAlongTheRingAndCannotBeHurtMeanwhile) {
    Build(PlayerScene());
    Steer(1);
    Frames(3);
    const Vec3 before = Ship()->position();
    Hold("Fire2", true);
    w.Frame(kDt); // the dash starts in this frame's steering step
    Hold("Fire2", false);
    EXPECT_TRUE(StaticVal::dash);
    EXPECT_TRUE(Skill()->useSkillFlag);
    EXPECT_FALSE(Stats()->Attackable);
    EXPECT_FLOAT_EQ(Con()->ControlLastVal, 0.5f);
    EXPECT_TRUE(At("Player/DashTrail")->Get<ParticleSystem>()->isPlaying());
    EXPECT_FALSE(At("Canvas/DashBut")->Get<Image>()->raycastTarget) << "the dash button cools down";
    EXPECT_EQ(Clips(At("Player/Audio/Skill")), std::vector<std::string>{"dash"});
    GameObject* bullet = Spawn("Bullet", "Bullet_Boss_1");
    Frames(2);
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 10) << "a bullet meeting the dashing ship does no harm";
    EXPECT_FALSE(bullet->activeSelf()) << "and vanishes";
    RunFor(0.1);
    EXPECT_FALSE(StaticVal::dash);
    EXPECT_FALSE(Skill()->useSkillFlag);
    EXPECT_TRUE(Stats()->Attackable);
    EXPECT_FALSE(At("Player/DashTrail")->Get<ParticleSystem>()->isPlaying());
    // steering moved it too (7 units a second) in the frames after the dash; the dash itself is 1
    const float moved = glm::distance(before, Ship()->position());
    EXPECT_GT(moved, 1.0f);
    EXPECT_LT(moved, 1.0f + 7 * 0.2f);
}

TEST_F(PlayerDash, WithoutInputEndsAtOnceAndLeavesTheShipAttackable) {
    Build(PlayerScene());
    const Vec3 before = Ship()->position();
    Skill()->inputVal = 0;
    Skill()->UseDash(0, Con()->PathToFollow.get());
    EXPECT_FALSE(StaticVal::dash);
    EXPECT_FALSE(Skill()->useSkillFlag);
    EXPECT_TRUE(Stats()->Attackable);
    EXPECT_FALSE(At("Player/DashTrail")->Get<ParticleSystem>()->isPlaying());
    Frames(10);
    EXPECT_EQ(Ship()->position(), before);
}

// The dash works on the controller's waypoint ids; at the end of an open ring it stops there.
struct DashEndCase {
    float dir;
    int start;     // ship on this waypoint
    int heading;   // and heading for this one (its left or right neighbour)
    int lastRight; // the ids the dash leaves
    int lastLeft;
};

class PlayerDashOpenRing : public PlayerWorld, public ::testing::WithParamInterface<DashEndCase> {};

TEST_P(PlayerDashOpenRing, StopsAtTheEndAndStaysUnhurtableUntilTheDashEnds) {
    const DashEndCase c = GetParam();
    Build(PlayerScene({.loop = false, .waypoints = 4, .start = c.start}));
    // 4 waypoints, 4.2 apart: the ship 0.6 short of the end, where a dash would carry it 1 unit
    const Vec3 end = RingPoint(c.heading, 4);
    const Vec3 from = RingPoint(c.start, 4);
    Ship()->SetPosition(end + glm::normalize(from - end) * 0.6f);
    Skill()->inputVal = c.dir;
    Skill()->UseDash(c.start, Con()->PathToFollow.get());
    RunFor(0.05);
    EXPECT_EQ(Con()->rightWaypointID, c.lastRight);
    EXPECT_EQ(Con()->leftWaypointID, c.lastLeft);
    const Vec3 stopped = Ship()->position();
    EXPECT_LT(glm::distance(stopped, end), 0.5f);
    EXPECT_FALSE(Stats()->Attackable);
    w.Frame(kDt);
    EXPECT_EQ(Ship()->position(), stopped) << "stands still for the rest of the dash";
    EXPECT_FALSE(Stats()->Attackable);
    RunFor(0.05);
    EXPECT_FALSE(StaticVal::dash);
    EXPECT_TRUE(Stats()->Attackable);
}

INSTANTIATE_TEST_SUITE_P(Ends, PlayerDashOpenRing,
                         ::testing::Values(DashEndCase{1, 2, 3, 4, 3}, DashEndCase{-1, 1, 0, 0, -1}),
                         [](const auto& p) { return p.param.dir > 0 ? std::string("Right") : std::string("Left"); });

TEST_F(PlayerDash, ClosedRingWrapsPastTheLastWaypoint) {
    // 8 waypoints 2.3 apart: from waypoint 7 heading right the dash reaches 0 only if it is close
    Build(PlayerScene({.start = 7}));
    Ship()->SetPosition(RingPoint(0) + glm::normalize(RingPoint(7) - RingPoint(0)) * 0.4f);
    Con()->rightWaypointID = 0;
    Con()->leftWaypointID = 7;
    Skill()->inputVal = 1;
    Skill()->UseDash(7, Con()->PathToFollow.get());
    RunFor(0.2);
    EXPECT_EQ(Con()->rightWaypointID, 1);
    EXPECT_EQ(Con()->leftWaypointID, 0);
    EXPECT_EQ(Con()->currentWaypointID, 1);
}

TEST_F(PlayerDash, ADashCutShortGivesSteeringAndTheFlagBack) {
    Build(PlayerScene());
    Skill()->inputVal = 1;
    Skill()->UseDash(0, Con()->PathToFollow.get());
    ASSERT_TRUE(StaticVal::dash);
    Skill()->stopCor();
    EXPECT_FALSE(StaticVal::dash);
    EXPECT_FALSE(Skill()->useSkillFlag);
    EXPECT_TRUE(Stats()->Attackable);
}

TEST_F(PlayerShield, RaisedForTwoSecondsCatchingOnlyInTheFirstFifth) {
    Build(PlayerScene());
    Tap("Fire3");
    const double up = w.time().gameTime - kDt; // raised in the first of the two frames
    GameObject* fx = At("Player/ShieldEffect");
    struct {
        double at;
        bool parry, shield, attackable, shown;
    } timeline[] = {
        {0.1, true, true, false, true},   {0.25, false, true, false, true},
        {1.9, false, true, false, true},  {2.05, false, false, true, true}, // fading out
        {2.4, false, false, true, false},                                   // the fade's end switched it off
    };
    for (auto s : timeline) {
        RunFor(up + s.at - w.time().gameTime);
        SCOPED_TRACE(s.at);
        EXPECT_EQ(Stats()->ParryActivate, s.parry);
        EXPECT_EQ(Stats()->shieldActivate, s.shield);
        EXPECT_EQ(Stats()->Attackable, s.attackable);
        EXPECT_EQ(fx->activeSelf(), s.shown);
        EXPECT_EQ(fx->Get<Animator>()->GetBool("shieldActivate"), s.shield);
    }
    EXPECT_EQ(Clips(At("Player/Audio/Skill")), std::vector<std::string>{"shield"});
}

TEST_F(PlayerShield, BulletsMeetingTheShieldVanishHarmlessly) {
    Build(PlayerScene());
    Tap("Fire3");
    for (double wait : {0.0, 1.0}) { // in the catch window, then after it
        RunFor(wait);
        GameObject* b = Spawn("Bullet", "Bullet_Boss_1");
        Frames(2);
        EXPECT_FALSE(b->activeSelf());
    }
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 10);
}

// The 2 s after a hit can run out while the shield is up, making the ship attackable again: the
// raised shield still keeps every hit off (and a bullet then passes through unremoved).
TEST_F(PlayerShield, ProtectsEvenWhenTheInvulnerabilityAfterAHitRunsOutUnderIt) {
    Build(PlayerScene());
    Spawn("Bullet", "Bullet_Boss_1");
    Frames(2);
    ASSERT_FLOAT_EQ(StaticVal::playerhealth, 9);
    RunFor(1.5);
    Tap("Fire3");
    RunFor(0.6); // the hit's 2 s are over, the shield's catch window too
    ASSERT_TRUE(Stats()->Attackable);
    ASSERT_TRUE(Stats()->shieldActivate);
    GameObject* shot = Spawn("Shot", "Bullet_Boss_Special_1");
    GameObject* bullet = Spawn("Bullet", "Bullet_Boss_1");
    Frames(2);
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 9);
    EXPECT_TRUE(shot->activeSelf());
    EXPECT_TRUE(bullet->activeSelf());
}

// The ship times its own cooldowns (1.5 s dash, 4 s shield here); the HUD only shows the fills.
// Ending the skills' sequences (the tutorial's stopCor) must not leave a button closed for good.
struct CooldownCase {
    const char* name;
    bool hud;
    bool stopSkills;
};
class PlayerCooldown : public PlayerWorld, public ::testing::WithParamInterface<CooldownCase> {};

TEST_P(PlayerCooldown, ButtonsReopenOnTheShipsClock) {
    const CooldownCase c = GetParam();
    Build(PlayerScene());
    if (!c.hud) {
        Con()->UIScript = nullptr;
        Stats()->ingameUI = nullptr;
    }
    Image* dashBut = At("Canvas/DashBut")->Get<Image>();
    Image* shieldBut = At("Canvas/ShieldParryBut")->Get<Image>();
    GameObject* dashFill = At("Canvas/DashBut/Dash_CD");
    GameObject* shieldFill = At("Canvas/ShieldParryBut/Shield_CD");
    Steer(1);
    Frames(3);
    Tap("Fire2");
    const double dashed = w.time().gameTime - kDt;
    RunFor(0.2); // the dash is over: the skill buttons count again
    Tap("Fire3");
    const double shielded = w.time().gameTime - kDt;
    ASSERT_FALSE(dashBut->raycastTarget);
    ASSERT_FALSE(shieldBut->raycastTarget);
    EXPECT_EQ(dashFill->activeSelf(), c.hud);
    EXPECT_EQ(shieldFill->activeSelf(), c.hud);
    if (c.stopSkills) Skill()->stopCor();

    RunFor(dashed + 1.45 - w.time().gameTime);
    EXPECT_FALSE(dashBut->raycastTarget);
    RunFor(dashed + 1.55 - w.time().gameTime);
    EXPECT_TRUE(dashBut->raycastTarget);
    EXPECT_FALSE(dashFill->activeSelf());
    RunFor(shielded + 3.95 - w.time().gameTime);
    EXPECT_FALSE(shieldBut->raycastTarget);
    EXPECT_EQ(shieldFill->activeSelf(), c.hud);
    RunFor(shielded + 4.05 - w.time().gameTime);
    EXPECT_TRUE(shieldBut->raycastTarget);
    EXPECT_FALSE(shieldFill->activeSelf());
    EXPECT_FLOAT_EQ(shieldFill->Get<Image>()->fillAmount(), 1);
}
INSTANTIATE_TEST_SUITE_P(Skills, PlayerCooldown,
                         ::testing::Values(CooldownCase{"ShownByTheHud", true, false},
                                           CooldownCase{"WithoutAHud", false, false},
                                           CooldownCase{"AfterTheSkillsSequencesAreStopped", true, true}),
                         [](const ::testing::TestParamInfo<CooldownCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace rf::playertest
