// The ship's bullets, its sounds and the effects that switch themselves off.
#include "test_player_fixture.hpp"

#include "player/BulletBehav.hpp"
#include "player/Player_Anim_Trigger.hpp"

namespace rf::playertest {
namespace {

class PlayerBullet : public PlayerWorld {
protected:
    // Gives the first active bullet in pool order, or null if none is out. With two in flight it
    // cannot tell which was fired last.
    GameObject* Fired() const {
        for (GameObject* b : At("Pool")->children())
            if (b->activeSelf()) return b;
        return nullptr;
    }
};

TEST_F(PlayerBullet, KeepsTheLookItWasFiredWithForItsWholeFlight) {
    Build(PlayerScene());
    // The boost is a global flag looked up when the shot is fired; child 0 is the normal look and
    // child 1 the boosted one, and just one of them may show.
    StaticVal::attackStatUpActive = true;
    Con()->ShootBullet1();
    GameObject* boosted = Fired();
    ASSERT_NE(boosted, nullptr);
    StaticVal::attackStatUpActive = false; // the boost ends mid-flight
    // At 45 units a second the bullet has gone about 45 of its 175 units, so it is still out to be
    // looked at.
    RunFor(1.0);
    ASSERT_TRUE(boosted->activeSelf());
    EXPECT_FALSE(boosted->child(0)->activeSelf());
    EXPECT_TRUE(boosted->child(1)->activeSelf());

    Con()->ShootBullet1();
    GameObject* normal = nullptr;
    // Fired() could return the boosted bullet again, so the search leaves that one out.
    for (GameObject* b : At("Pool")->children())
        if (b->activeSelf() && b != boosted) normal = b;
    ASSERT_NE(normal, nullptr);
    EXPECT_TRUE(normal->child(0)->activeSelf());
    EXPECT_FALSE(normal->child(1)->activeSelf());
    // The sound is chosen for each shot just as the look is, and the list is in firing order.
    EXPECT_EQ(Clips(At("Player/Audio/Main")), (std::vector<std::string>{"ship_shot_boosted", "ship_shot"}));
}

TEST_F(PlayerBullet, ReturnsToThePoolAtLocalZ175AndIsFiredAgain) {
    Build(PlayerScene());
    Con()->ShootBullet1();
    const double fired = w.time().gameTime;
    GameObject* b = Fired();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, At("Pool")->child(0));
    float lastZ = 0;
    // The time limit ends the loop if the bullet never comes back, so the test fails on the next
    // check instead of hanging.
    while (b->activeSelf() && w.time().gameTime < 10) {
        // Taken before each frame, so it ends up as the last position at which the bullet was
        // still out.
        lastZ = b->localPosition().z;
        w.Frame(kDt);
    }
    EXPECT_FALSE(b->activeSelf());
    EXPECT_LT(lastZ, 175.f);
    // The last position may fall short of 175 by 0.05 s of flight, 2.25 units, because the bullet
    // moves in whole frames.
    EXPECT_GT(lastZ, 175.f - 45 * 0.05f) << "45 units a second up to 175";
    // 175 / 45 is about 3.89 s of flight.
    EXPECT_NEAR(w.time().gameTime - fired, 175.0 / 45, 0.05);
    Con()->ShootBullet1();
    EXPECT_EQ(Fired(), b) << "the first free bullet is the one that came back";
}

// What a bullet does when it touches armour and walls.
struct DeflectCase {
    const char* otherTag;
    const char* bulletName;
    const char* scene;
    // Whether the bullet should be switched off and leave one effect; otherwise it stays out and
    // leaves none.
    bool deflected;
};

class PlayerBulletContact : public PlayerWorld, public ::testing::WithParamInterface<DeflectCase> {};

TEST_P(PlayerBulletContact, DeflectsOffArmourWithOneEffect) {
    const DeflectCase c = GetParam();
    Build(PlayerScene(), c.scene);
    // a bullet standing still in front of the armour (it flies in the pool's frame)
    GameObject* b = At("Pool")->child(0);
    b->SetName(c.bulletName);
    // Cleared before the activation, so that the bullet does not fly off before the armour is put
    // on the same spot.
    b->Get<BulletBehav>()->bulletNormal = false;
    b->SetPosition(Vec3(0, 0, 20));
    b->SetActive(true);
    GameObject* armour = w.CreateObject("Armour");
    armour->SetTag(c.otherTag);
    armour->SetPosition(Vec3(0, 0, 20));
    w.AddComponent<BoxCollider>(armour);
    Frames(2);
    EXPECT_EQ(b->activeSelf(), !c.deflected);
    // Counts over the whole pool, so a contact that set off two effects would show.
    int effects = 0;
    for (GameObject* fx : At("Effects/Deflect")->children())
        if (fx->activeSelf()) {
            ++effects;
            EXPECT_EQ(fx->position(), Vec3(0, 0, 20));
        }
    EXPECT_EQ(effects, c.deflected ? 1 : 0);
}

// Both the tag and the bullet's name decide: UNDAMAGE and Wall_Boss3 turn away a "Bullet" but let
// a "ParryObject" through, and plain "Wall" does not deflect at all.
INSTANTIATE_TEST_SUITE_P(Armour, PlayerBulletContact,
                         ::testing::Values(DeflectCase{"UNDAMAGE", "Bullet", "Boss_2_Phase_1", true},
                                           DeflectCase{"UNDAMAGE", "Bullet", "Boss_1_Phase_2", true},
                                           DeflectCase{"Wall_Boss3", "Bullet", "Boss_3_Phase_1", true},
                                           DeflectCase{"UNDAMAGE", "ParryObject", "Boss_1_Phase_1", false},
                                           DeflectCase{"Wall_Boss3", "ParryObject", "Boss_3_Phase_1", false},
                                           DeflectCase{"Wall", "Bullet", "Boss_3_Phase_1", false}),
                         [](const auto& p) {
                             // GoogleTest needs a unique name of letters, digits and underscores
                             // for each case; the three fields together give one.
                             return std::string(p.param.otherTag) + "_" + p.param.bulletName + "_" + p.param.scene;
                         });

TEST_F(PlayerBullet, PlacedEffectsThatSwitchThemselvesOffReturnToTheirPool) {
    Build(PlayerScene());
    // A timer of 0.5 s has run out after one second, while 0 means the effect never switches
    // itself off.
    struct {
        float timerDead;
        bool onAfterASecond;
    } cases[] = {{0.5f, false}, {0, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.timerDead);
        GameObject* fx = At("Effects/ParrySucceed")->child(0);
        // Set before the effect is played, so the coming run already uses it.
        fx->Get<Player_Anim_Trigger>()->timerDead = c.timerDead;
        Con()->PlayBulletEnemyParrySucceedParent(Vec3(1, 2, 30));
        ASSERT_TRUE(fx->activeSelf());
        EXPECT_EQ(fx->position(), Vec3(1, 2, 30));
        RunFor(1.0);
        EXPECT_EQ(fx->activeSelf(), c.onAfterASecond);
        // Frees child 0 again; the next case expects the same effect to be picked.
        fx->SetActive(false);
    }
}

using PlayerAudio = PlayerWorld;

TEST_F(PlayerAudio, ClipsByIndexOnTheirOwnSourcesAtTheEffectsVolume) {
    // The stored volume must be there before the scene is built, as the sources are checked
    // without any call to set it.
    GlobalPrefs().SetFloat("SfxVol", 0.3f);
    Build(PlayerScene());
    auto* audio = Ship()->Get<Player_Audio>();
    for (const char* src : {"Main", "Skill", "Hit"})
        EXPECT_FLOAT_EQ(At(std::string("Player/Audio/") + src)->Get<AudioSource>()->volume, 0.3f) << src;
    audio->PlayOnce(0);
    audio->PlayOnce(0, 10); // the second shot is laid over the first
    audio->PlayOnce(4);
    audio->PlayOnce(1); // an empty slot
    audio->PlayOnce(9); // past the list
    audio->PlayOnceSkill(3);
    audio->PlayOnceSFX(3);
    audio->PlayOnceSFX(-1);
    const auto& main = At("Player/Audio/Main")->Get<AudioSource>()->history();
    // Of five PlayOnce calls only the two for index 0 and the one for index 4 leave a trace; the
    // empty slot and the index past the list are passed over without an error.
    ASSERT_EQ(main.size(), 3u);
    EXPECT_TRUE(main[0].overlay && main[1].overlay);
    EXPECT_EQ(Clips(At("Player/Audio/Main")), (std::vector<std::string>{"ship_shot", "ship_shot", "ship_explode"}));
    EXPECT_EQ(Clips(At("Player/Audio/Skill")), std::vector<std::string>{"charge_attack"});
    EXPECT_EQ(Clips(At("Player/Audio/Hit")), std::vector<std::string>{"ship_hurt"});
    // A later change must reach all three sources, not just the main one.
    audio->SetAudioSFXVol(0.8f);
    for (const char* src : {"Main", "Skill", "Hit"})
        EXPECT_FLOAT_EQ(At(std::string("Player/Audio/") + src)->Get<AudioSource>()->volume, 0.8f) << src;
}

} // namespace
} // namespace rf::playertest
