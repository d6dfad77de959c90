// The main menu, driven through the game's own menu scene: the page it opens on from the stored
// page and the save record, the title panel, page changes and the rig slide, play and its fade,
// settings, credits, the leaderboard panel, links, quitting and the display set-up.
#include "test_menu_fixture.hpp"

#include "menus/LeaderboardScript.hpp"
#include "state/SaveDataScript.hpp"

#include <cmath>

namespace rf::menutest {
namespace {

// ---- where the menu opens ---------------------------------------------------------------------

struct OpenCase {
    const char* name;
    std::optional<int> stored;  // "levelSelection" before the visit; nullopt: absent
    std::vector<int> completed; // bosses (0..2) the save marks completed
    // In the table, beaten bosses set the reach: with bosses 0 and 1 beaten, unlocked is 3, and
    // with boss 2 as well it is 4, one more than the last page index. A stored page beyond the
    // reach is not merely clamped for display. With 3 stored and nothing beaten, the menu opens on
    // page 0 and storedAfter expects the preference itself to become 0.
    int page, unlocked, storedAfter;
    // Live and shown are separate expectations because a next button can be visible yet not
    // usable. On page 2 with unlocked 2 it is shown but not live, while on page 3 it is neither.
    // The previous and leaderboard buttons are expected on the pages above 0 only.
    bool nextLive, nextShown, prevLive, prevShown, leaderboardShown;
};

// GoogleTest finds this overload through the argument's namespace and uses it when it prints the
// parameter, so a failing case shows its name instead of the raw bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class MenuOpens : public MenuWorld, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MenuOpens, OnTheStoredPageLimitedByTheBossesBeaten) {
    const OpenCase& c = GetParam();
    // With this flag still set the menu would open on the title, as the first-start test below
    // checks, and the page expectations here would fail.
    StaticVal::firstLaunch = false; // a later visit of the process
    // An absent key and a stored 0 are different starting states, so nullopt writes nothing
    // instead of falling back to 0.
    if (c.stored) GlobalPrefs().SetInt("levelSelection", *c.stored);
    WriteSave(RecordWithCompleted(c.completed));
    OpenMenu();
    MainMenu* m = Menu();

    EXPECT_EQ(m->levelSelectVal, c.page);
    EXPECT_EQ(m->initialUnlockedVal, c.unlocked);
    // The check reads the preference after the menu has opened, which separates a corrected page
    // from one only treated as lower. The stored -3 opens page 0 but stays -3, while the stored 3
    // with nothing beaten is rewritten to 0.
    EXPECT_EQ(GlobalPrefs().GetInt("levelSelection"), c.storedAfter);
    EXPECT_EQ(Live(kNext), c.nextLive);
    EXPECT_EQ(Shown(kNext), c.nextShown);
    EXPECT_EQ(Live(kPrev), c.prevLive);
    EXPECT_EQ(Shown(kPrev), c.prevShown);
    EXPECT_EQ(Shown(kLeaderboard), c.leaderboardShown);
    EXPECT_TRUE(Live(kPlay));
    // Going through every page index proves that exactly one title is visible, so a title left on
    // from another page fails here too.
    for (int i = 0; i < MainMenu::kPages; ++i) EXPECT_EQ(Shown(LevelNamePath(i)), i == c.page) << "title of page " << i;
    EXPECT_TRUE(Shown(ModelPath(c.page)));
    EXPECT_FALSE(Shown(kTitle));
    EXPECT_TRUE(Shown(kPanel));
    // The comparison is exact, without a tolerance, because the rig has to stand at the model's
    // own x from the start and not be sliding towards it.
    EXPECT_EQ(At("MenuRig")->position().x, At(ModelPath(c.page))->position().x) << "the view is on the page's model";
}

INSTANTIATE_TEST_SUITE_P(
    MenuOpen, MenuOpens,
    ::testing::Values(
        // the tutorial finished, the first boss not yet beaten
        OpenCase{"StoredOneFirstBossOpen", 1, {}, 1, 1, 1, false, true, true, true, true},
        OpenCase{"StoredThreeNothingBeatenLowered", 3, {}, 0, 0, 0, false, true, false, false, false},
        OpenCase{"StoredTwoBossesOneAndTwoBeaten", 2, {0, 1}, 2, 3, 2, true, true, true, true, true},
        OpenCase{"StoredTwoFirstBossBeaten", 2, {0}, 2, 2, 2, false, true, true, true, true},
        OpenCase{"LastPageAllBeaten", 3, {0, 1, 2}, 3, 4, 3, false, false, true, true, true},
        // back from a tutorial left half-way: the beaten bosses are still reachable
        OpenCase{"StoredZeroFirstBossBeaten", 0, {0}, 0, 2, 0, true, true, false, false, false},
        OpenCase{"StoredNegativeOpensTheTutorial", -3, {}, 0, 0, -3, false, true, false, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

// Nothing is stored and firstLaunch is not touched before the menu opens, so the values checked
// next are the defaults that the opening itself writes.
TEST_F(MenuWorld, FirstStartEverShowsTheTitleThenTheTutorialPage) {
    OpenMenu();
    PrefStore& p = GlobalPrefs();
    EXPECT_FLOAT_EQ(p.GetFloat("MusicVol"), 0.5f);
    EXPECT_FLOAT_EQ(p.GetFloat("SfxVol"), 0.5f);
    // GetInt on a missing key could also give 0, so HasKey is checked first to show that the
    // default was really written. The same holds for levelSelection below.
    EXPECT_TRUE(p.HasKey("vibrate"));
    EXPECT_EQ(p.GetInt("vibrate"), 0);
    EXPECT_TRUE(p.HasKey("levelSelection"));
    EXPECT_EQ(p.GetInt("levelSelection"), 0);
    ASSERT_TRUE(ReadSave()) << "the save component writes a first record";

    EXPECT_TRUE(Shown(kTitle));
    EXPECT_FALSE(Shown(kPanel));
    EXPECT_TRUE(Shown("TitleShip"));
    EXPECT_FALSE(Shown("LevelModels"));
    EXPECT_FLOAT_EQ(At("MenuRig")->position().x, MainMenu::kTitleRigX);
    // Opening the menu uses the flag up, so a later visit in the same process goes straight to the
    // level selection.
    EXPECT_FALSE(StaticVal::firstLaunch);
    EXPECT_FLOAT_EQ(Comp<Slider>("Canvas/SettingPanel/Box/MusicRow/musicvol")->value(), 0.5f);
    // The vibration preference runs opposite to what its name suggests: 0 puts the knob at x = 35,
    // and 1 puts it at -35, which the settings test below calls vibration off.
    EXPECT_FLOAT_EQ(At("Canvas/SettingPanel/Box/VibrationRow/VibrateOpt/Knob")->localPosition().x, 35.f);

    // tapped while the screen still fades in from black: it goes dark again, and stays dark
    // until the level selection is behind it
    Click("EnableFirstLaunchPanel");
    const double tapped = w.time().gameTime;
    // Counts the frames in which the fade panel is hidden. The opening fade would hide the panel
    // at its end, so if it kept running after the tap, it would uncover the title in the middle of
    // the new fade and this count would rise above 0.
    int uncovered = 0;
    while (w.time().gameTime < tapped + 1.0) {
        w.Frame(1.0 / 60);
        uncovered += !Shown("Canvas/PanelFade");
    }
    EXPECT_EQ(uncovered, 0) << "frames in which the title flashed through the fade";
    EXPECT_GT(Comp<Image>("Canvas/PanelFade")->color.a, 0.9f);
    // The fade to black takes about a second from the tap, so this extra tenth carries the test
    // past the moment when title and level selection are swapped behind the black panel.
    RunFor(0.1);
    EXPECT_FALSE(Shown(kTitle));
    EXPECT_FALSE(Shown("TitleShip"));
    EXPECT_TRUE(Shown(kPanel));
    EXPECT_TRUE(Shown("LevelModels"));
    EXPECT_EQ(At("MenuRig")->position().x, At(ModelPath(0))->position().x);
    EXPECT_FALSE(Live(kNext));
    EXPECT_FALSE(Shown(kPrev));
    EXPECT_FALSE(Shown(kLeaderboard));
    // The way back from black takes about one second more, and the spare tenth covers the frame on
    // which the panel is switched off.
    RunFor(1.1);
    EXPECT_FALSE(Shown("Canvas/PanelFade")) << "back from black, the fade panel goes";
}

TEST_F(MenuWorld, TheScreenFadesInFromBlackOverOneSecond) {
    StaticVal::firstLaunch = false;
    OpenMenu();
    Image* fade = Comp<Image>("Canvas/PanelFade");
    EXPECT_TRUE(Shown("Canvas/PanelFade"));
    RunFor(0.5);
    // Half a second into a one-second fade the alpha should be about 0.5. One frame at 60 per
    // second changes it by about 0.017, so the tolerance allows for roughly three frames of
    // offset.
    EXPECT_NEAR(fade->color.a, 0.5f, 0.05f);
    RunFor(0.55);
    EXPECT_FALSE(Shown("Canvas/PanelFade"));
    // The last frame of the fade can step past its end, so this makes sure that the alpha does not
    // finish below zero.
    EXPECT_GE(fade->color.a, 0.f);
    EXPECT_EQ(w.time().timeScale, 1.f);
}

// ---- page changes -----------------------------------------------------------------------------

TEST_F(MenuWorld, QuickSecondNextIsIgnoredUntilTheRigLands) {
    StaticVal::firstLaunch = false;
    GlobalPrefs().SetInt("levelSelection", 1);
    // With pages up to 3 open, the refusals checked below can only come from the slide and not
    // from the limit on reachable pages.
    WriteSave(RecordWithCompleted({0, 1})); // pages up to 3 reachable
    OpenMenu();
    MainMenu* m = Menu();
    ASSERT_EQ(m->levelSelectVal, 1);

    Click("RightButLevelSelect");
    Click("RightButLevelSelect"); // the very next frame, before the first change has run
    // Taken after both presses, so the slide time measured from here leaves out the frames that
    // the clicks themselves used. The wide 0.8 to 1.6 second window absorbs such offsets.
    const double pressed = w.time().gameTime;
    Frames(3);
    EXPECT_EQ(m->levelSelectVal, 2);
    EXPECT_FALSE(m->CanSelect);
    Click("RightButLevelSelect"); // mid-slide
    // The loop below waits for the rig to equal this x exactly, and its limit of five seconds
    // turns a rig that never lands into a failed check instead of an endless test.
    const float target = At(ModelPath(2))->position().x;
    while (At("MenuRig")->position().x != target && w.time().gameTime < pressed + 5) w.Frame(1.0 / 60);
    const double slide = w.time().gameTime - pressed;
    EXPECT_EQ(At("MenuRig")->position().x, target) << "lands exactly on the model";
    EXPECT_GT(slide, 0.8);
    EXPECT_LT(slide, 1.6);
    Frames(1);
    EXPECT_EQ(m->levelSelectVal, 2) << "presses during the slide changed nothing";
    EXPECT_TRUE(m->CanSelect);
    // Two refusals are expected, one for the press right after the first and one for the press in
    // mid-slide. The press that follows the landing is accepted and adds none.
    EXPECT_EQ(Events("menu_page_refused").size(), 2u);

    Click("RightButLevelSelect");
    // Two seconds is longer than the 1.6 seconds allowed for a slide above, so the rig has landed
    // and the buttons are set for the new page when the checks run.
    RunFor(2);
    EXPECT_EQ(m->levelSelectVal, 3);
    EXPECT_FALSE(Shown(kNext)) << "the last page has no next button";
    EXPECT_TRUE(Live(kPrev));
    EXPECT_EQ(At("MenuRig")->position().x, At(ModelPath(3))->position().x);
}

TEST_F(MenuWorld, BackToTheTutorialPageAndForwardAgain) {
    StaticVal::firstLaunch = false;
    // Page 1 stored with no boss beaten gives unlocked 1, as in the first row of the table above,
    // so page 1 is both the start and the upper limit.
    GlobalPrefs().SetInt("levelSelection", 1);
    OpenMenu(); // first boss not beaten: pages 0 and 1
    MainMenu* m = Menu();

    Click("LeftButLevelSelect");
    RunFor(2);
    EXPECT_EQ(m->levelSelectVal, 0);
    EXPECT_FALSE(Shown(kPrev));
    EXPECT_FALSE(Shown(kLeaderboard));
    EXPECT_TRUE(Live(kNext));
    EXPECT_TRUE(Shown(LevelNamePath(0)));
    EXPECT_FALSE(Shown(LevelNamePath(1)));
    EXPECT_EQ(At("MenuRig")->position().x, At(ModelPath(0))->position().x);

    Click("RightButLevelSelect");
    RunFor(2);
    EXPECT_EQ(m->levelSelectVal, 1);
    EXPECT_FALSE(Live(kNext)) << "page 1 is as far as the player may go";
    EXPECT_TRUE(Live(kPrev));
    EXPECT_TRUE(Shown(kLeaderboard)) << "a boss page shows the leaderboard button however it was reached";
    EXPECT_EQ(GlobalPrefs().GetInt("levelSelection"), 1) << "paging stores nothing; play does";
}

TEST_F(MenuWorld, PageChangesNeverLeaveTheReachablePages) {
    StaticVal::firstLaunch = false;
    GlobalPrefs().SetInt("levelSelection", 1);
    OpenMenu();
    MainMenu* m = Menu();
    // called directly, as a binding with a stale button state would
    m->LevelSelectButton("next");
    RunFor(2);
    EXPECT_EQ(m->levelSelectVal, 1);
    m->LevelSelectButton("prev");
    RunFor(2);
    // The first prev went from page 1 to page 0. This second one would lead to -1 and must leave
    // the page at 0.
    m->LevelSelectButton("prev");
    RunFor(2);
    EXPECT_EQ(m->levelSelectVal, 0);
    // An unknown direction must change neither the page nor CanSelect. If the method locked
    // CanSelect before looking at the direction, no slide would follow to release it and the menu
    // would refuse later presses.
    m->LevelSelectButton("sideways");
    RunFor(0.1);
    EXPECT_EQ(m->levelSelectVal, 0);
    EXPECT_TRUE(m->CanSelect);
}

// ---- play -------------------------------------------------------------------------------------

struct PlayCase {
    int page;
    const char* scene;
    int index;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << "page " << c.page; }

class MenuPlays : public MenuWorld, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(MenuPlays, LoadsThePagesFirstSceneOneSecondLater) {
    const PlayCase& c = GetParam();
    StaticVal::firstLaunch = false;
    GlobalPrefs().SetInt("levelSelection", c.page);
    // Beating bosses 0 and 1 makes page 3 reachable, so one save serves the four cases and no
    // stored page is lowered on opening.
    WriteSave(RecordWithCompleted({0, 1}));
    OpenMenu();
    RunFor(1.1); // the opening fade is over
    ASSERT_EQ(Menu()->levelSelectVal, c.page);
    // The sliders are moved without leaving the settings panel, so the volumes found in the
    // preferences further down must have been stored by the play button.
    Comp<Slider>("Canvas/SettingPanel/Box/MusicRow/musicvol")->SetValue(0.3f);
    Comp<Slider>("Canvas/SettingPanel/Box/EffectsRow/sfxvol")->SetValue(0.8f);
    // Values left over from an earlier run. They differ from those of a new run, so the checks
    // after the press can tell a real reset from values that were right already.
    StaticVal::playerhealth = 2;
    StaticVal::attackStatUp = 2;
    StaticVal::spawnBuilding = true;

    Click("PlayBut");
    // The statics and volumes are checked straight after the press, before time is moved on, which
    // ties the reset to the press and not to the scene change a second later.
    const double pressed = w.time().gameTime;
    EXPECT_EQ(StaticVal::playerhealth, 10.f) << "a new run starts at once";
    EXPECT_EQ(StaticVal::attackStatUp, 0);
    EXPECT_FALSE(StaticVal::spawnBuilding);
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("MusicVol"), 0.3f);
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("SfxVol"), 0.8f);
    Click("PlayBut"); // a second press, and a page press during the fade
    // Page 3 has no next button, so that case presses the previous one. Either press would change
    // the page, and the stored page checked at the end shows that it had no effect on the run
    // being started.
    Click(c.page < 3 ? "RightButLevelSelect" : "LeftButLevelSelect");
    while (w.time().gameTime < pressed + 0.9) w.Frame(1.0 / 60);
    // The pair of checks at 0.9 and 1.1 seconds brackets the scene change: the menu is still
    // active and nearly black at the first, and the boss or tutorial scene is active at the
    // second.
    EXPECT_EQ(ActivatedScene(), "MainMenu");
    EXPECT_TRUE(Shown("Canvas/PanelFade"));
    EXPECT_GT(Comp<Image>("Canvas/PanelFade")->color.a, 0.85f);
    while (w.time().gameTime < pressed + 1.1) w.Frame(1.0 / 60);
    EXPECT_EQ(ActivatedScene(), c.scene);
    EXPECT_EQ(w.activeSceneIndex(), c.index);
    EXPECT_EQ(GlobalPrefs().GetInt("levelSelection"), c.page);
    // One load event in total shows that the second press on play did not start a second load.
    EXPECT_EQ(Events("menu_load").size(), 1u);
}

// Each page leads to the first phase of its boss, and those scenes lie three apart in the index:
// 2, 5 and 8 for pages 1, 2 and 3. Page 0 leads to the tutorial at index 1.
INSTANTIATE_TEST_SUITE_P(MenuPlay, MenuPlays,
                         ::testing::Values(PlayCase{0, "Tutorial", 1}, PlayCase{1, "Boss_1_Phase_1", 2},
                                           PlayCase{2, "Boss_2_Phase_1", 5}, PlayCase{3, "Boss_3_Phase_1", 8}),
                         [](const auto& param) { return "Page" + std::to_string(param.param.page); });

// ---- settings, credits, leaderboard, links, quitting -----------------------------------------

TEST_F(MenuWorld, SettingsCrossFadeVolumesAndVibration) {
    StaticVal::firstLaunch = false;
    GlobalPrefs().SetFloat("MusicVol", 0.25f);
    GlobalPrefs().SetFloat("SfxVol", 0.75f);
    GlobalPrefs().SetInt("vibrate", 1);
    OpenMenu();
    const std::string box = "Canvas/SettingPanel/Box/";
    // The stored volumes must reach the two audio sources when the menu opens, before the settings
    // panel has been shown. They differ, so swapped sources would be noticed.
    EXPECT_FLOAT_EQ(Comp<AudioSource>("MenuRig/MusicSource")->volume, 0.25f);
    EXPECT_FLOAT_EQ(Comp<AudioSource>("MenuRig/SFXSource")->volume, 0.75f);
    EXPECT_FLOAT_EQ(At(box + "VibrationRow/VibrateOpt/Knob")->localPosition().x, -35.f) << "vibration off";

    Click("opensetting");
    // The cross-fade has two halves of about a second each. Halfway through the first the menu
    // panel is still shown at about half alpha, by 1.1 seconds it is gone and the settings are
    // coming in, and by 2.2 seconds they are fully opaque.
    RunFor(0.5);
    EXPECT_TRUE(Shown(kPanel));
    EXPECT_LT(Comp<CanvasGroup>(kPanel)->alpha, 0.6f);
    RunFor(0.6);
    EXPECT_FALSE(Shown(kPanel));
    EXPECT_TRUE(Shown("Canvas/SettingPanel"));
    RunFor(1.1);
    EXPECT_FLOAT_EQ(Comp<CanvasGroup>("Canvas/SettingPanel")->alpha, 1.f);

    Comp<Slider>(box + "MusicRow/musicvol")->SetValue(0.6f);
    Comp<Slider>(box + "EffectsRow/sfxvol")->SetValue(0.1f);
    EXPECT_FLOAT_EQ(Comp<AudioSource>("MenuRig/MusicSource")->volume, 0.6f);
    EXPECT_FLOAT_EQ(Comp<AudioSource>("MenuRig/SFXSource")->volume, 0.1f);
    // The sources follow the slider at once, but the preference waits until the panel is left,
    // which SubmitVol does further down.
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("MusicVol"), 0.25f) << "moving a slider stores nothing";

    Click("VibrateOpt");
    // Vibration is stored at the click, unlike the volumes. The preference goes from 1 to 0 and
    // the knob crosses to the other side, then the second click brings both back.
    EXPECT_EQ(GlobalPrefs().GetInt("vibrate"), 0);
    EXPECT_FLOAT_EQ(At(box + "VibrationRow/VibrateOpt/Knob")->localPosition().x, 35.f);
    Click("VibrateOpt");
    EXPECT_EQ(GlobalPrefs().GetInt("vibrate"), 1);
    EXPECT_FLOAT_EQ(At(box + "VibrationRow/VibrateOpt/Knob")->localPosition().x, -35.f);

    Click("SubmitVol"); // the back button keeps the volumes and fades back
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("MusicVol"), 0.6f);
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("SfxVol"), 0.1f);
    RunFor(2.2);
    EXPECT_FALSE(Shown("Canvas/SettingPanel"));
    EXPECT_TRUE(Shown(kPanel));
    EXPECT_FLOAT_EQ(Comp<CanvasGroup>(kPanel)->alpha, 1.f);
}

// The render scale switch goes 100% (also without a preference), 75%, 50% and round again, the label
// reading what is stored; a value stored by hand shows as it is and goes back to 100%; without a
// preference it starts from the device's default.
TEST_F(MenuWorld, RenderScaleSwitchCyclesItsChoicesThroughThePreference) {
    StaticVal::firstLaunch = false;
    // Without the key, the first label has to come from the device's default scale, which reads as
    // 100% here.
    GlobalPrefs().DeleteKey("renderScale");
    OpenMenu();
    Click("opensetting");
    RunFor(2.2);
    const std::string label = "Canvas/SettingPanel/Box/RenderScaleRow/ScaleOpt/State";
    EXPECT_EQ(Comp<Text>(label)->text, "100%");
    // The steps make one full round and one more, which shows that the switch wraps from 50% to
    // 100% and then carries on to 75%.
    const struct {
        float value;
        const char* text;
    } steps[] = {{0.75f, "75%"}, {0.5f, "50%"}, {1.f, "100%"}, {0.75f, "75%"}};
    for (const auto& s : steps) {
        Click("ScaleOpt");
        SCOPED_TRACE(s.text);
        // The fallback of -1 is not among the choices, so a click that stored nothing fails here
        // instead of passing on a default.
        EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("renderScale", -1), s.value);
        EXPECT_EQ(Comp<Text>(label)->text, s.text);
    }
    // This value is not one of the switch's choices. It has to be shown unchanged, and the next
    // click has to return to 100% instead of searching for the nearest choice.
    GlobalPrefs().SetFloat("renderScale", 0.6f); // by hand
    Click("SubmitVol");
    RunFor(2.2);
    Click("opensetting");
    RunFor(2.2);
    EXPECT_EQ(Comp<Text>(label)->text, "60%") << "read again when the panel opens";
    Click("ScaleOpt");
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("renderScale", -1), 1.f);
    EXPECT_EQ(Comp<Text>(label)->text, "100%");

    // a device that draws smaller by default (a software rasteriser) starts the round from its own
    GlobalPrefs().DeleteKey("renderScale");
    // With no preference and a default of 0.75 the label starts at 75%, and one click moves on to
    // 0.5. A round that started from 100% regardless of the device would store 0.75 instead.
    Device().renderScaleDefault = 0.75f;
    Click("SubmitVol");
    RunFor(2.2);
    Click("opensetting");
    RunFor(2.2);
    EXPECT_EQ(Comp<Text>(label)->text, "75%");
    Click("ScaleOpt");
    // Put back as soon as the click has used it, so the checks that follow rest on the stored
    // value and not on the changed default.
    Device().renderScaleDefault = 1;
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("renderScale", -1), 0.5f);
    EXPECT_EQ(Comp<Text>(label)->text, "50%");
}

TEST_F(MenuWorld, CreditsPlayTheirMusicAndCloseThemselvesAfter65Seconds) {
    StaticVal::firstLaunch = false;
    OpenMenu();
    AudioSource* music = Comp<AudioSource>("MenuRig/MusicSource");
    // Gives the clip most recently started on the music source, or an empty string if nothing has
    // played yet, so that back() is not called on an empty history.
    auto lastTune = [music] { return music->history().empty() ? std::string() : music->history().back().clip; };

    Click("opencredit");
    const double opened = w.time().gameTime;
    EXPECT_TRUE(Shown("Canvas/CreditPanel"));
    EXPECT_EQ(lastTune(), "music_credits");
    while (w.time().gameTime < opened + 64.9) w.Frame(1.0 / 60);
    EXPECT_TRUE(Shown("Canvas/CreditPanel"));
    while (w.time().gameTime < opened + 65.1) w.Frame(1.0 / 60);
    EXPECT_FALSE(Shown("Canvas/CreditPanel"));
    EXPECT_EQ(lastTune(), "music_menu");

    // closed by hand, then opened again: the first opening's timer is gone
    Click("opencredit");
    const double second = w.time().gameTime;
    // The second opening would close itself at second + 65. It is closed by hand after 10 seconds
    // and opened again after 10 more, so the third opening runs to about second + 85. At second +
    // 66 an old timer would already have struck, while the new one still has about 19 seconds to
    // go.
    RunFor(10);
    Click("CloseCredit");
    EXPECT_FALSE(Shown("Canvas/CreditPanel"));
    EXPECT_EQ(lastTune(), "music_menu");
    RunFor(10);
    Click("opencredit");
    const double third = w.time().gameTime;
    while (w.time().gameTime < second + 66) w.Frame(1.0 / 60);
    EXPECT_TRUE(Shown("Canvas/CreditPanel")) << "closed by the timer of an earlier opening";
    while (w.time().gameTime < third + 65.1) w.Frame(1.0 / 60);
    EXPECT_FALSE(Shown("Canvas/CreditPanel"));
}

TEST_F(MenuWorld, LeaderboardPanelOpensAndCloses) {
    StaticVal::firstLaunch = false;
    // The leaderboard button is shown on boss pages only, so the test opens on page 1 to be able
    // to click it.
    GlobalPrefs().SetInt("levelSelection", 1);
    OpenMenu();
    Click("leaderboard");
    EXPECT_TRUE(Shown("Canvas/LeaderboardPanel"));
    // OpenLeaderboard toggles the panel's closing side here: the panel is up, so the click takes
    // it down. The direct call that follows meets a closed panel and must not open it.
    Click("OpenLeaderboard");
    EXPECT_FALSE(Shown("Canvas/LeaderboardPanel"));
    Menu()->OpenLeaderboard(); // already closed: nothing happens
    EXPECT_FALSE(Shown("Canvas/LeaderboardPanel"));
}

// The panel lists the boss's finished runs from the save, fastest total first, the best and the
// newest marked; the arrows go through the bosses, one without runs says so.
TEST_F(MenuWorld, LeaderboardListsTheSavedRunsFastestFirst) {
    StaticVal::firstLaunch = false;
    GlobalPrefs().SetInt("levelSelection", 1);
    CustomData d = RecordWithCompleted({0});
    // The totals are 156, 140 and 146 seconds, so the fastest-first order is second, third, first.
    // The last entry counts as the newest, and the 146-second run therefore carries NEW in second
    // place.
    d.scoresBoss1 = {Score({40, 55, 61}, 52), Score({30, 50, 60}, 46), Score({35, 50, 61}, 48)};
    d.scoresBoss2 = {Score({9, 9, 9}, 9)}; // newest and best at once
    WriteSave(d);
    OpenMenu();
    Click("leaderboard");
    ASSERT_TRUE(Shown("Canvas/LeaderboardPanel"));
    const std::string box = "Canvas/LeaderboardPanel/Box/";
    // Joins the cells of each active row with a bar after every cell: rank, three phase times,
    // total and mark. Inactive rows are skipped because the panel may hold more rows than there
    // are runs, and an empty mark shows up as two bars at the end.
    auto rows = [&] {
        std::vector<std::string> out;
        for (GameObject* row : At(box + "Rows")->children()) {
            if (!row->activeSelf()) continue;
            std::string line;
            for (GameObject* cell : row->children()) line += cell->Get<Text>()->text + "|";
            out.push_back(line);
        }
        return out;
    };
    EXPECT_EQ(Comp<Text>(box + "BossName")->text, "DIDEZIV");
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"1|0'30''|0'50''|1'00''|2'20''|BEST|", "2|0'35''|0'50''|1'01''|2'26''|NEW|",
                                        "3|0'40''|0'55''|1'01''|2'36''||"}));
    EXPECT_FALSE(Shown(box + "Empty"));
    EXPECT_TRUE(Shown(box + "Header"));

    Click("NextBossBoard");
    EXPECT_EQ(Comp<Text>(box + "BossName")->text, "VOZIVUDEV");
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|0'09''|0'09''|0'09''|0'27''|NEW BEST|"}));
    Click("NextBossBoard");
    EXPECT_EQ(Comp<Text>(box + "BossName")->text, "VUVEVOVA");
    // The third boss has no runs, so rows left from the boss before must be hidden, and the empty
    // notice takes the place of the header.
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(Shown(box + "Empty"));
    EXPECT_FALSE(Shown(box + "Header"));
    Click("NextBossBoard"); // round to the first again
    EXPECT_EQ(rows().size(), 3u);
    Click("PrevBossBoard");
    EXPECT_EQ(Comp<Text>(box + "BossName")->text, "VUVEVOVA");

    // a full list (the record keeps 11 runs) shows every run; the panel closes as before
    d.scoresBoss1.clear();
    // The first phase falls from 60 to 50 seconds, so the totals go from 180 down to 170. The run
    // added last is both newest and best and must come first as 2'50'', while the first one added
    // ends in row 11 with 3'00''.
    for (int i = 0; i < 11; ++i) d.scoresBoss1.push_back(Score({60 - i, 60, 60}, 0));
    auto* lb = Comp<LeaderboardScript>("Canvas/LeaderboardPanel");
    // The record is replaced in memory only, and ShowBoss then has to build its rows from it again
    // without the panel being reopened.
    lb->savedata->customData = d;
    lb->ShowBoss(0);
    const auto full = rows();
    ASSERT_EQ(full.size(), 11u);
    EXPECT_EQ(full.front(), "1|0'50''|1'00''|1'00''|2'50''|NEW BEST|");
    EXPECT_EQ(full.back(), "11|1'00''|1'00''|1'00''|3'00''||");
    Click("OpenLeaderboard");
    EXPECT_FALSE(Shown("Canvas/LeaderboardPanel"));
}

TEST_F(MenuWorld, LinksOpenInTheBrowserOnlyWhenPlainWebAddresses) {
    StaticVal::firstLaunch = false;
    OpenMenu();
    Click("aboutme");
    ASSERT_EQ(device->openedLinks.size(), 1u);
    EXPECT_EQ(device->openedLinks[0], Menu()->aboutLink);
    // rfind with a start position of 0 can only match at the very beginning, so the result 0 means
    // that the address starts with https.
    EXPECT_EQ(device->openedLinks[0].rfind("https://", 0), 0u);

    Click("opencredit");
    Click("openWebsite");
    ASSERT_EQ(device->openedLinks.size(), 2u);
    EXPECT_EQ(device->openedLinks[1].rfind("https://", 0), 0u);

    // An address without a web scheme must not reach the device, so the list of opened links stays
    // at two. The attempt is still recorded, as the third menu_link event with opened set to
    // false.
    Menu()->aboutLink = "file:///etc/passwd; rm -rf ~";
    Click("aboutme");
    EXPECT_EQ(device->openedLinks.size(), 2u);
    auto links = Events("menu_link");
    ASSERT_EQ(links.size(), 3u);
    EXPECT_FALSE(links[2]["opened"].get<bool>());
}

// Back (Escape, a phone's Back, a controller's east button: the input button "Cancel") closes the
// panel on top first; at the menu's top level it asks before quitting, with NO focused.
TEST_F(MenuWorld, BackClosesPanelsFirstAndAsksBeforeQuitting) {
    StaticVal::firstLaunch = false;
    OpenMenu();
    // Moving the slider stores nothing by itself. The 0.9 found in the preferences after the loop
    // therefore shows that back leaves the settings in the same way as their own button does.
    Comp<Slider>("Canvas/SettingPanel/Box/MusicRow/musicvol")->SetValue(0.9f);
    Frames(5);
    // The button is held for one frame and released for the next, so two calls in a row count as
    // two separate presses and not as one long one.
    auto press = [&](const char* button) {
        GlobalInput().SetButton(InputSource::Script, button, true);
        Frames(1);
        GlobalInput().SetButton(InputSource::Script, button, false);
        Frames(1);
    };
    GameObject* question = At("Canvas/QuitPanel");
    EXPECT_EQ(w.focus().focused(), At(kPlay)) << "the level selection opens on PLAY";

    // settings, credits and the leaderboard each close on back, and nothing asks to quit
    struct Case {
        const char* open;  // the button that opens the panel (none: shown directly)
        const char* panel; // the panel, shown until back closes it
        // The settings need 2.2 seconds for both halves of their cross-fade, while the other two
        // panels switch at once and get 0.1.
        double settle;     // seconds the opening and closing take
    };
    for (const Case& c :
         {Case{"opensetting", "Canvas/SettingPanel", 2.2}, Case{"opencredit", "Canvas/CreditPanel", 0.1},
          Case{nullptr, "Canvas/LeaderboardPanel", 0.1}}) {
        SCOPED_TRACE(c.panel);
        if (c.open) Click(c.open);
        else At(c.panel)->SetActive(true); // its button shows from the first boss's page on
        RunFor(c.settle);
        ASSERT_TRUE(Shown(c.panel));
        // The focus has to move into the opened panel. The closing checks below then show that the
        // press went to that panel and not to the menu behind it.
        EXPECT_EQ(w.focus().panel()->gameObject(), At(c.panel));
        press("Cancel");
        RunFor(c.settle);
        EXPECT_FALSE(Shown(c.panel));
        EXPECT_TRUE(Shown(kPanel));
        EXPECT_FALSE(question->activeSelf());
        EXPECT_FALSE(device->quitRequested);
    }
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("MusicVol"), 0.9f) << "leaving Settings by back stores the volumes";

    press("Cancel");
    ASSERT_TRUE(question->activeSelf()) << "back at the top level asks";
    EXPECT_FALSE(device->quitRequested);
    // NO is focused when the question opens, so a confirming press given by reflex does not quit.
    // Reaching YES takes a deliberate step to the left, as the last round below shows.
    EXPECT_EQ(w.focus().focused(), At("Canvas/QuitPanel/Box/No"));
    press("Cancel");
    EXPECT_FALSE(question->activeSelf()) << "back on the question is NO";
    EXPECT_FALSE(device->quitRequested);

    press("Cancel");
    press("Submit");
    EXPECT_FALSE(question->activeSelf()) << "the press goes to NO, the default";
    EXPECT_FALSE(device->quitRequested);

    press("Cancel");
    press("NavLeft");
    EXPECT_EQ(w.focus().focused(), At("Canvas/QuitPanel/Box/Yes"));
    press("Submit");
    EXPECT_TRUE(device->quitRequested);

    // Escape alone (a controller's Start) no longer quits from the menu; the QUIT button still does
    device->quitRequested = false;
    question->SetActive(false);
    press("Escape");
    EXPECT_FALSE(device->quitRequested);
    Click("ExitGame");
    EXPECT_TRUE(device->quitRequested);
}

// ---- display set-up ---------------------------------------------------------------------------

struct DisplayCase {
    const char* name;
    int screenW, screenH;
    int storedW, storedH; // the size an earlier visit chose (0: none yet)
    bool fullscreen;
    // The rows show two factors. The 1280 x 720 and 540 x 960 screens are cut to 0.7 of each side,
    // for example 1280 x 0.7 = 896 and 720 x 0.7 = 504. The 1920 x 1080 and 1080 x 2400 screens
    // are cut to half. A complete stored size is used unchanged.
    int expectW, expectH;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class MenuDisplay : public MenuWorld, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(MenuDisplay, RenderSizeIsCutOncePerProcess) {
    const DisplayCase& c = GetParam();
    device->width = c.screenW;
    device->height = c.screenH;
    device->fullscreen = c.fullscreen;
    // These statics outlive a scene, which is how a later visit knows the size already chosen.
    // Cutting again from an already reduced size would shrink the picture with each return to the
    // menu.
    StaticVal::sWidht = c.storedW;
    StaticVal::sHeight = c.storedH;
    OpenMenu();
    EXPECT_EQ(device->renderWidth, c.expectW);
    EXPECT_EQ(device->renderHeight, c.expectH);
    EXPECT_EQ(StaticVal::sWidht, c.expectW);
    EXPECT_EQ(StaticVal::sHeight, c.expectH);
    EXPECT_EQ(device->fullscreen, c.fullscreen) << "full screen stays the player's choice";
    EXPECT_FALSE(device->vsync);
    EXPECT_EQ(device->targetFrameRate, 60);
    EXPECT_EQ(device->refreshRate, 60);
}

// The last row stores a width but no height. Such a half-set pair counts as no choice at all, so
// 800 is dropped and the size is worked out from the 1280 x 720 screen.
INSTANTIATE_TEST_SUITE_P(
    MenuScreen, MenuDisplay,
    ::testing::Values(DisplayCase{"Laptop720", 1280, 720, 0, 0, false, 896, 504},
                      DisplayCase{"PortraitPhoneAt960", 540, 960, 0, 0, true, 378, 672},
                      DisplayCase{"Desktop1080Half", 1920, 1080, 0, 0, false, 960, 540},
                      DisplayCase{"TallPhoneHalf", 1080, 2400, 0, 0, true, 540, 1200},
                      DisplayCase{"LaterVisitReusesTheSize", 1920, 1080, 800, 450, false, 800, 450},
                      DisplayCase{"OnlyOneStoredChoosesAgain", 1280, 720, 800, 0, false, 896, 504}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace rf::menutest
