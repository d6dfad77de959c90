// The ship's health and hit handling: damage by what touched it, the invulnerability after a hit,
// the hurt feedback, the health pips and the death sequence.
#include "test_player_fixture.hpp"

namespace rf::playertest {
namespace {

struct HitCase {
    const char* tag;
    const char* name;
    float damage;
    bool removed;      // the ship switches the object off
    bool invulnerable; // and is unhurtable for 2 s afterwards
};

class PlayerStatsHit : public PlayerWorld, public ::testing::WithParamInterface<HitCase> {};

TEST_P(PlayerStatsHit, CostsItsDamageAndShowsThePips) {
    const HitCase c = GetParam();
    Build(PlayerScene());
    GameObject* o = Spawn(c.name, c.tag);
    Frames(2);
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 10 - c.damage);
    EXPECT_EQ(ShownPips(), std::max(0, int(std::ceil(10 - c.damage))));
    EXPECT_EQ(o->activeSelf(), !c.removed);
    EXPECT_EQ(Stats()->Attackable, !c.invulnerable);
    EXPECT_EQ(At("Player/InvulIndicator")->activeSelf(), c.invulnerable);
    ASSERT_EQ(Events("player_hit").size(), 1u);
    EXPECT_EQ(Events("player_hit")[0]["tag"], c.tag);
}

INSTANTIATE_TEST_SUITE_P(Tags, PlayerStatsHit,
                         ::testing::Values(HitCase{"Bullet_Boss_1", "Bullet", 1, true, true},
                                           HitCase{"Bullet_Boss_1", "Laser", 1, false, true},
                                           HitCase{"Bullet_Boss_Special_1", "Shot", 3, true, true},
                                           HitCase{"Wall_Boss3", "Block", 100, false, false}),
                         [](const auto& p) { return std::string(p.param.tag) + "_" + p.param.name; });

// What reaches the ship during the 2 s after a hit.
struct AfterHitCase {
    const char* tag;
    const char* name;
    float damage;
    bool removed;
};

class PlayerStatsInvulnerable : public PlayerWorld, public ::testing::WithParamInterface<AfterHitCase> {};

TEST_P(PlayerStatsInvulnerable, WithinTwoSecondsOfAHit) {
    const AfterHitCase c = GetParam();
    Build(PlayerScene());
    Spawn("Bullet", "Bullet_Boss_1");
    Frames(2);
    ASSERT_FLOAT_EQ(StaticVal::playerhealth, 9);
    RunFor(1.0);
    GameObject* o = Spawn(c.name, c.tag);
    Frames(2);
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 9 - c.damage);
    EXPECT_EQ(o->activeSelf(), !c.removed);
}

INSTANTIATE_TEST_SUITE_P(Tags, PlayerStatsInvulnerable,
                         ::testing::Values(AfterHitCase{"Bullet_Boss_1", "Bullet", 0, true},
                                           AfterHitCase{"Bullet_Boss_1", "Laser", 0, false},
                                           AfterHitCase{"Bullet_Boss_Special_1", "Shot", 0, false},
                                           AfterHitCase{"Wall_Boss3", "Block", 100, false}),
                         [](const auto& p) { return std::string(p.param.tag) + "_" + p.param.name; });

using PlayerStats = PlayerWorld;

TEST_F(PlayerStats, InvulnerabilityEndsTwoSecondsAfterTheHit) {
    Build(PlayerScene());
    Spawn("Bullet", "Bullet_Boss_1");
    Frames(2);
    RunFor(1.9);
    EXPECT_FALSE(Stats()->Attackable);
    EXPECT_TRUE(At("Player/InvulIndicator")->activeSelf());
    RunFor(0.2);
    EXPECT_TRUE(Stats()->Attackable);
    EXPECT_FALSE(At("Player/InvulIndicator")->activeSelf());
    Spawn("Bullet", "Bullet_Boss_1");
    Frames(2);
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 8);
}

TEST_F(PlayerStats, HurtFeedbackFlashesShakesSoundsAndVibratesWhenAllowed) {
    for (int vibrate : {0, 1}) {
        SCOPED_TRACE(vibrate);
        GlobalPrefs().SetInt("vibrate", vibrate);
        device->vibrations = 0;
        Build(PlayerScene());
        const Quat camBefore = At("Main Camera")->rotation();
        Spawn("Bullet", "Bullet_Boss_1");
        Frames(2);
        EXPECT_EQ(device->vibrations, vibrate == 0 ? 1 : 0);
        EXPECT_EQ(Clips(At("Player/Audio/Hit")), std::vector<std::string>{"ship_hurt"});
        EXPECT_EQ(Ship()->Get<Animator>()->CurrentState(), "Hurt");
        EXPECT_TRUE(At("Canvas/Indicator/HitGlow")->activeSelf()) << "the HUD's hit flash";
        EXPECT_GT(std::abs(glm::dot(camBefore, At("Main Camera")->rotation())), 0.99f);
        EXPECT_NE(camBefore, At("Main Camera")->rotation()) << "the camera shakes";
        RunFor(1.6);
        EXPECT_FALSE(At("Canvas/Indicator/HitGlow")->activeSelf()) << "the flash lasts 1.5 s";
        w.ClearScene();
    }
}

TEST_F(PlayerStats, PipsShowTheHealthRoundedUp) {
    Build(PlayerScene());
    struct {
        float value;
        int pips;
    } cases[] = {{10, 10}, {7, 7}, {7.5f, 8}, {0.5f, 1}, {0, 0}, {-2, 0}, {11, 0 /* unchanged: see below */}};
    for (auto c : cases) {
        SCOPED_TRACE(c.value);
        Stats()->HealthUpdateUI(3); // a known display first
        Stats()->HealthUpdateUI(c.value);
        EXPECT_EQ(ShownPips(), c.value > 10 ? 3 : c.pips);
    }
}

TEST_F(PlayerStats, LastHitExplodesTheShipResetsTheRunAndAllButStopsTime) {
    for (bool advertReady : {false, true}) {
        SCOPED_TRACE(advertReady);
        Build(PlayerScene());
        Ads().ready = advertReady;
        StaticVal::playerhealth = 1;
        StaticVal::healthStatUp = 2;
        StaticVal::attackStatUp = 1;
        StaticVal::cpd = 4;
        Spawn("Shot", "Bullet_Boss_Special_1");
        Frames(2);
        EXPECT_FLOAT_EQ(StaticVal::playerhealth, -2);
        EXPECT_EQ(ShownPips(), 0);
        EXPECT_TRUE(Stats()->deathFlag);
        EXPECT_TRUE(At("Player/Explosion")->activeSelf());
        EXPECT_FALSE(At("Player/Model")->activeSelf());
        EXPECT_TRUE(Con()->deadFlag);
        EXPECT_FALSE(Con()->controllable);
        EXPECT_EQ(Clips(At("Player/Audio/Main")), std::vector<std::string>{"ship_explode"});

        // the wreck takes no more hits, not even the walls that hurt through every guard
        RunFor(0.5);
        Spawn("Block", "Wall_Boss3");
        Frames(2);
        EXPECT_FLOAT_EQ(StaticVal::playerhealth, -2);
        EXPECT_EQ(Events("player_dead").size(), 1u);

        RunFor(0.6); // 1 s after the hit
        EXPECT_FALSE(At("Player/Explosion")->activeSelf());
        EXPECT_EQ(Ads().shown, advertReady ? 1 : 0);
        EXPECT_FLOAT_EQ(StaticVal::playerhealth, -2) << "not reset yet";
        EXPECT_FLOAT_EQ(w.time().timeScale, 1);

        RunFor(1.0); // 2 s after the hit
        EXPECT_FLOAT_EQ(StaticVal::playerhealth, 10);
        EXPECT_EQ(StaticVal::healthStatUp, 0);
        EXPECT_EQ(StaticVal::attackStatUp, 0);
        EXPECT_FLOAT_EQ(StaticVal::cpd, 0);
        EXPECT_TRUE(At("Canvas/LosePanel")->activeSelf());
        EXPECT_FLOAT_EQ(w.time().timeScale, 0.001f);
        EXPECT_EQ(Events("player_dead").size(), 1u);

        // behind the lose panel the game creeps on: what still reaches the wreck, long after its
        // invulnerability, leaves the next run's full health alone
        GameObject* late = Spawn("Bullet", "Bullet_Boss_1");
        Spawn("Shot", "Bullet_Boss_Special_1");
        Spawn("Block", "Wall_Boss3");
        Frames(2);
        EXPECT_FLOAT_EQ(StaticVal::playerhealth, 10);
        EXPECT_EQ(ShownPips(), 0) << "the pips stay as the death left them";
        EXPECT_TRUE(late->activeSelf()) << "nor does the wreck swallow bullets";
        EXPECT_EQ(Events("player_hit").size(), 1u);
        w.ClearScene();
        w.SetTimeScale(1);
        GlobalTracer().CaptureToMemory(true);
        SetAdService(std::make_unique<AdService>());
    }
}

TEST_F(PlayerStats, TheTutorialOnlyCatches) {
    Build(PlayerScene({.bossFlag = "Tutor"}), "Tutorial");
    Spawn("Bullet", "Bullet_Boss_1");
    Spawn("Block", "Wall_Boss3");
    GameObject* shot = Spawn("Shot", "Bullet_Boss_Special_1");
    Frames(2);
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 10);
    EXPECT_TRUE(shot->activeSelf());
    EXPECT_TRUE(Events("player_hit").empty());
}

} // namespace
} // namespace rf::playertest
