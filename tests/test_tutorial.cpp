// The tutorial's stages and the practice boss, on the real "Tutorial" scene: taps on the texts,
// the drills' counting, the restart of a failed drill, the slow motion of the catch lesson, the
// boss's health bar and shield, and the control names that the texts use.
#include "flow_fixture.hpp"

#include "player/Player_Controller.hpp"
#include "player/Player_Stats.hpp"
#include "state/Stage.hpp"
#include "tutorial/BossTutor.hpp"
#include "tutorial/TutorialManager.hpp"

#include <gtest/gtest.h>

namespace rf {
namespace {

class Tutorial : public ::testing::Test, protected flowtest::FlowWorld {
protected:
    TutorialManager* man = nullptr;
    Player_Controller* con = nullptr;

    void SetUp() override {
        std::string err;
        ASSERT_TRUE(w.LoadSceneNow(w.BuildIndexOf("Tutorial"), err)) << err;
        man = Find<TutorialManager>("TutorialManager");
        con = Find<Player_Controller>("Player");
        ASSERT_TRUE(man && con);
        Frames(2); // past the start, before the first text (1 s)
    }
    void Seconds(double s) { Until(w.time().gameTime + s); }
    // Opens a stage directly, as the stage before it would.
    void Open(int stage) {
        man->CancelScheduled("StartRollingText");
        man->valTextAppear = stage;
        man->textDone = false;
        man->StartSequence(man->TextAppearSlowly());
        Frames(1);
    }
    void Tap() {
        ClickObjectNamed(w, "TextPanel");
        Frames(1);
    }
    Player_Stats* Stats() { return con->gameObject()->Get<Player_Stats>(); }
    GameObject* Model() { return con->gameObject()->child(0); }
    RichText* Box() { return Find<RichText>("TutorCanvas/TextPanel/TutorText"); }
    std::string Goal() { return Find<Text>("TutorCanvas/GoalPanel/GoalText")->text; }
};

TEST_F(Tutorial, TapsFinishTheTypingThenGoOnAndADrillHandsTheShipOver) {
    Seconds(1.2); // stage 0 is typing
    ASSERT_EQ(man->valTextAppear, 0);
    ASSERT_FALSE(man->textDone);
    Tap();
    EXPECT_TRUE(man->textDone) << "the first tap shows the whole text";
    EXPECT_EQ(Box()->maxVisibleCharacters, Box()->CharacterCount());
    EXPECT_EQ(man->valTextAppear, 0);
    Tap();
    EXPECT_EQ(man->valTextAppear, 1) << "the second opens the next stage";
    EXPECT_FALSE(man->textDone);

    // Enter and the controller's south button go on as a tap does
    Button("Submit", true);
    Frames(1);
    Button("Submit", false);
    EXPECT_TRUE(man->textDone);
    Button("Fire1", true);
    Frames(1);
    Button("Fire1", false);
    Frames(1);
    EXPECT_EQ(man->valTextAppear, 2);

    // stage 2 is a drill: two taps give the ship to the player and hide the text
    Tap();
    EXPECT_FALSE(con->controllable);
    Tap();
    EXPECT_TRUE(con->controllable);
    EXPECT_FALSE(Find<Image>("TutorCanvas/TextPanel")->raycastTarget) << "no taps while the player steers";
    EXPECT_FALSE(w.FindPath("TutorCanvas/TextPanel")->activeSelf());
    EXPECT_EQ(Goal(), "Goal: Steer left and right");
}

TEST_F(Tutorial, SteeringCountsOnlyWhileHeldAndKeepsWhatWasHeld) {
    Open(2);
    Tap();
    Tap();
    Steer(1);
    Seconds(1.0);
    Steer(0);
    Seconds(1.0); // the eased axis comes back to rest; the time held stays counted
    EXPECT_EQ(man->valTextAppear, 2);
    EXPECT_NEAR(man->timer, 1.2, 0.25);
    Steer(-1);
    Seconds(1.2);
    EXPECT_EQ(man->valTextAppear, 3) << "2 s held in all pass the drill";
}

TEST_F(Tutorial, CaughtByTheDashLaserTheStageStartsAgainFromTheLeft) {
    Open(6);
    Seconds(1.4); // the ship slides to x = -1, then the text types
    Tap();
    Tap();
    ASSERT_TRUE(con->controllable);
    EXPECT_NEAR(con->gameObject()->position().x, -1, 1e-3);
    // standing still, the laser wall sweeps through the ship
    for (int i = 0; i < 60 * 6 && !man->dead; ++i) Frames(1);
    ASSERT_TRUE(man->dead) << "a laser crossed without a dash catches the ship";
    EXPECT_FALSE(Model()->activeSelf());
    EXPECT_FALSE(con->controllable);
    Tap();
    EXPECT_TRUE(man->dead) << "taps are ignored during the restart";
    EXPECT_EQ(StaticVal::playerhealth, Player_Stats::kMaxHealth) << "and it is never damage";
    Seconds(2.05);
    EXPECT_FALSE(man->dead);
    EXPECT_EQ(man->valTextAppear, 6) << "the same stage again";
    EXPECT_EQ(man->timer, 0);
    EXPECT_TRUE(Model()->activeSelf());
    EXPECT_NEAR(con->gameObject()->position().x, -1, 1e-3);
    EXPECT_FALSE(w.FindPath("TutorCanvas/Fade")->activeSelf());
}

TEST_F(Tutorial, OneLongBlockOfTheBeamCountsOnceAndTheBeamComesBack) {
    Open(10);
    Tap();
    Tap();
    con->UseShieldParry(); // up before the beam fires, and down while it is still on the ship
    GameObject* beam = w.FindPath("BossTutor/ShieldRig");
    for (int i = 0; i < 60 * 3 && man->timer == 0; ++i) Frames(1);
    ASSERT_EQ(man->timer, 1) << "the beam fired onto the raised shield";
    Seconds(0.4); // still on the shield
    EXPECT_EQ(man->timer, 1);
    Seconds(1.2); // the check, 1.5 s after the block
    EXPECT_EQ(Goal(), "Goal: Use Hypershield to block the laser (1/2)");
    EXPECT_FALSE(beam->activeSelf());
    EXPECT_FALSE(man->shieldTutorValidate);
    Seconds(6.0);
    EXPECT_TRUE(beam->activeSelf()) << "back 6 s after the check";
    EXPECT_TRUE(man->shieldTutorValidate);
}

TEST_F(Tutorial, TheCatchLessonStaysSlowUntilTheShieldGoesUp) {
    Open(12);
    Tap();
    Tap();
    Seconds(1.25);
    ASSERT_EQ(man->valTextAppear, 13);
    EXPECT_NEAR(w.time().timeScale, 0.001f, 1e-6);
    Frames(240); // four real seconds: the text types, the game waits
    EXPECT_NEAR(w.time().timeScale, 0.001f, 1e-6);
    // a pause in the middle of the lesson gives it back its slow clock
    Button("Escape", true);
    Frames(1);
    Button("Escape", false);
    EXPECT_EQ(w.time().timeScale, 0);
    EXPECT_TRUE(w.FindPath("TutorCanvas/PausePanel")->activeSelf());
    ASSERT_TRUE(ClickObjectNamed(w, "Resume"));
    Frames(1);
    EXPECT_NEAR(w.time().timeScale, 0.001f, 1e-6);
    Tap();
    Tap();
    Frames(30);
    EXPECT_NEAR(w.time().timeScale, 0.001f, 1e-6) << "handing over is not enough";
    Button("Fire3", true);
    Frames(1);
    Button("Fire3", false);
    Frames(1);
    EXPECT_EQ(w.time().timeScale, 1);
    Seconds(1.6);
    EXPECT_EQ(man->valTextAppear, 14);
}

TEST_F(Tutorial, TwentyShotsEmptyTheBarAndTheShieldTurnsThemAway) {
    auto* dd = Find<BossTutorDamageDetector>("BossTutor/Body/Hitbox");
    auto* bar = Find<Image>("Canvas/BossBar");
    ASSERT_TRUE(dd && bar);
    man->valTextAppear = 19;
    for (int i = 0; i < 20; ++i) dd->UpdateHealth();
    EXPECT_NEAR(bar->fillAmount(), 0, 1e-6);
    EXPECT_FALSE(man->IsScheduled("boss1RespawnWithShield"));
    dd->UpdateHealth();
    EXPECT_TRUE(man->IsScheduled("boss1RespawnWithShield")) << "the 21st hit beats the boss";
    dd->UpdateHealth(); // shots still in flight: one death is enough
    Seconds(1.6);
    EXPECT_TRUE(dd->ShieldDamage) << "back with its shield";

    // a ship bullet on the shield bounces off and leaves the bar as it is
    bar->SetFillAmount(0.5f);
    GameObject* shot = w.FindPath("PlayerBullets")->child(0);
    ASSERT_NE(shot, nullptr);
    shot->SetActive(true);
    dd->OnContactEnter(shot);
    EXPECT_FALSE(shot->activeSelf());
    EXPECT_NEAR(bar->fillAmount(), 0.5f, 1e-6);
}

TEST_F(Tutorial, AReturnedOrbOutsideTheCounterDrillOnlyKnocksTheBossDown) {
    auto* dd = Find<BossTutorDamageDetector>("BossTutor/Body/Hitbox");
    GameObject* orb = w.FindPath("TutorThrow");
    man->valTextAppear = 14;
    man->timer = 0;
    orb->SetActive(true);
    orb->SetTag("PlayerBulletSuccessParry");
    dd->OnContactEnter(orb);
    EXPECT_EQ(man->timer, 0);
    EXPECT_FALSE(orb->activeSelf());
    EXPECT_TRUE(orb->CompareTag("Bullet_Boss_Special_1")) << "ready to be thrown again";

    man->valTextAppear = 15;
    orb->SetActive(true);
    orb->SetTag("PlayerBulletSuccessParry");
    dd->OnContactEnter(orb);
    EXPECT_EQ(man->timer, 1);
    EXPECT_EQ(Goal(), "Goal: Counter the enemy (1/3)");
}

TEST_F(Tutorial, TheLastTextFadesToTheMenuOnTheFirstBossWhateverThePageWas) {
    GlobalPrefs().SetInt("levelSelection", 3);
    Open(22);
    Tap(); // the last text takes no tap: it types to its end
    EXPECT_FALSE(man->textDone);
    for (int i = 0; i < 60 * 8 && !man->textDone; ++i) Frames(1);
    ASSERT_TRUE(man->textDone);
    EXPECT_TRUE(man->IsScheduled("backToMenu")) << "the fade starts 2 s later";
    Seconds(2.5);
    EXPECT_EQ(w.activeSceneName(), "Tutorial");
    EXPECT_GT(Find<Image>("TutorCanvas/Fade")->color.a, 0.3f) << "fading over 1 s";
    for (int i = 0; i < 120 && w.activeSceneName() == "Tutorial"; ++i) Frames(1);
    EXPECT_EQ(w.activeSceneIndex(), Stages().MenuScene());
    EXPECT_EQ(GlobalPrefs().GetInt("levelSelection"), 1);
}

struct WordsCase {
    std::vector<std::string> pads;
    const char* dash;
    const char* next;
};

class TutorialWords : public Tutorial, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(TutorialWords, TheTextsNameTheControlsOfTheDeviceInUse) {
    GlobalInput().SetControllerNames(GetParam().pads);
    Frames(1);
    const std::string dash = man->StageText(4), first = man->StageText(0);
    EXPECT_NE(dash.find(GetParam().dash), std::string::npos) << dash;
    EXPECT_NE(first.find(GetParam().next), std::string::npos) << first;
    EXPECT_EQ(dash.find('{'), std::string::npos) << "no name left unreplaced";
    GlobalInput().SetControllerNames({});
}

INSTANTIATE_TEST_SUITE_P(Devices, TutorialWords,
                         ::testing::Values(WordsCase{{}, "K (or the dash button)", "Tap, click or press Enter"},
                                           WordsCase{{""}, "K (or the dash button)", "Tap, click or press Enter"},
                                           WordsCase{{"Pad"}, "the east button", "the south button"}));

TEST(TutorialCount, WholeCountsHaveNoDecimals) {
    EXPECT_EQ(TutorialManager::CountText(0), "0");
    EXPECT_EQ(TutorialManager::CountText(3), "3");
    EXPECT_EQ(TutorialManager::CountText(1.5f), "1.5");
}

} // namespace
} // namespace rf
