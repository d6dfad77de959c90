// The in-game HUD on its real template: the phase time and the result panel's times, pause and
// sound panels, the buttons that leave the phase, the cooldown fills, the indicator flashes, the
// health panel's tilt, the control layer and the curtain; the lose panel's line and the
// frame-rate overlay.
#include "hud/FPSDisplay.hpp"
#include "hud/Ingame_UI.hpp"
#include "player/Player_Controller.hpp"
#include "player/Player_Skill.hpp"
#include "player/Player_Stats.hpp"
#include "state/SaveDataScript.hpp"
#include "state/_GameManager.hpp"
#include "test_hud_fixture.hpp"

#include <climits>
#include <cmath>

namespace rf::hudtest {
namespace {

// Fixture for the HUD on the phase scene. `ui` stays null until `Scene` succeeds; a test that
// calls `Build` itself, as `HudPause` does, has to set `ui` too.
class Hud : public HudWorld {
protected:
    Ingame_UI* ui = nullptr;
    // Fails when the build fails or the canvas carries no `Ingame_UI`, so a test must wrap it in
    // `ASSERT_TRUE` before it touches `ui`. It may be called again in the same test: the new
    // scene's HUD then replaces the old pointer.
    bool Scene(const std::string& name = "Boss_1_Phase_1", bool statUp = true) {
        if (!Build(name, PhaseScene(statUp))) return false;
        ui = Comp<Ingame_UI>("Canvas");
        return ui != nullptr;
    }
    std::string TextAt(const std::string& path) const {
        auto* t = Comp<Text>(path);
        return t ? t->text : "<none>";
    }
    std::string SpriteOf(const std::string& path) const {
        auto* i = Comp<Image>(path);
        return i ? i->sprite.name : "<none>";
    }
    bool Click(const std::string& name) { return ClickObjectNamed(w, name); }
};

// ---- phase time and result panel ----

TEST_F(Hud, PhaseTimeCountsItsOwnMinutes) {
    ASSERT_TRUE(Scene());
    // One reading of the two labels, taken right after the call `UpdateTime(after)`.
    struct Check {
        int after;
        const char *minutes, *seconds;
    };
    // The entries must rise in `after` and stay within the loop's 120. One out of order would
    // never match, and would keep those behind it from being checked.
    const std::vector<Check> checks = {{1, "0", "01"},  {9, "0", "09"},  {10, "0", "10"}, {59, "0", "59"},
                                       {60, "1", "00"}, {61, "1", "01"}, {120, "2", "00"}};
    size_t next = 0;
    for (int score = 1; score <= 120; ++score) {
        // Every second is sent in turn, not just the checked ones, so the minute has to roll over
        // in sequence: 59 reads 0 and 59, 60 reads 1 and 00, and 120 reads 2 and 00.
        ui->UpdateTime(score);
        if (next < checks.size() && checks[next].after == score) {
            EXPECT_EQ(TextAt("Canvas/Time/Minutes"), checks[next].minutes) << "after " << score;
            EXPECT_EQ(TextAt("Canvas/Time/Seconds"), checks[next].seconds) << "after " << score;
            ++next;
        }
    }
}

// The formatter is static and needs no world, hence a plain `TEST`. Seconds are padded to two
// digits and minutes are not: 185 is 3 * 60 + 5 and reads 3'05'', while 600 reads 10'00''.
TEST(HudFormat, PhaseTimesReadMinutesAndTwoDigitSeconds) {
    const std::pair<int, const char*> cases[] = {{0, "0'00''"},   {7, "0'07''"},   {9, "0'09''"},    {10, "0'10''"},
                                                 {42, "0'42''"},  {59, "0'59''"},  {60, "1'00''"},   {109, "1'49''"},
                                                 {125, "2'05''"}, {185, "3'05''"}, {600, "10'00''"}, {3599, "59'59''"}};
    for (auto [v, s] : cases) EXPECT_EQ(Ingame_UI::FormatPhaseTime(v), s) << v;
}

// One finished phase: the three recorded times in seconds, the text expected for each, and the
// text of their sum.
struct ResultCase {
    const char* scene;
    std::array<int, 3> scores;
    std::array<const char*, 3> shown;
    const char* total;
    int levelSelection; // the menu page stored; 9: left as it was
};

class HudResult : public Hud, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(HudResult, ShowsThePhaseTimesAndStoresTheMenuPage) {
    const ResultCase& c = GetParam();
    // 9 is a marker that none of the writing cases stores. A scene that must leave the menu page
    // alone is proved by finding the 9 still there.
    GlobalPrefs().SetInt("levelSelection", 9);
    ASSERT_TRUE(Scene(c.scene, false));
    // The record is filled after the scene is built and before `LevelFinish`, which reads the
    // times at the moment it is called.
    Comp<SaveDataScript>("SaveData")->customData.scorePhase = c.scores;
    EXPECT_FALSE(Shown("Canvas/ResultPanel"));
    ui->LevelFinish();
    EXPECT_TRUE(Shown("Canvas/ResultPanel"));
    // The panel's objects count from 1 and the arrays from 0, so index 0 is compared with Phase1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TextAt("Canvas/ResultPanel/Phase" + std::to_string(i + 1) + "/Time"), c.shown[size_t(i)]);
    EXPECT_EQ(TextAt("Canvas/ResultPanel/Total/Time"), c.total);
    EXPECT_EQ(GlobalPrefs().GetInt("levelSelection"), c.levelSelection);
    EXPECT_EQ(Comp<SaveDataScript>("SaveData")->customData.scorePhase, c.scores) << "the record is only read";
}

// Only the third-phase scenes store a page: 2 after boss 1, 3 after boss 2 and again 3 after boss
// 3. The first total is 7 + 42 + 60 = 109 seconds, so 1'49''. INT_MAX is 2147483647 = 35791394 *
// 60 + 7, and the saturated total therefore reads the same as one INT_MAX phase.
INSTANTIATE_TEST_SUITE_P(
    Hud, HudResult,
    ::testing::Values(ResultCase{"Boss_1_Phase_3", {7, 42, 60}, {"0'07''", "0'42''", "1'00''"}, "1'49''", 2},
                      ResultCase{"Boss_2_Phase_3", {0, 0, 0}, {"0'00''", "0'00''", "0'00''"}, "0'00''", 3},
                      ResultCase{"Boss_3_Phase_3", {125, 5, 55}, {"2'05''", "0'05''", "0'55''"}, "3'05''", 3},
                      ResultCase{"Boss_1_Phase_1", {1, 2, 3}, {"0'01''", "0'02''", "0'03''"}, "0'06''", 9},
                      // a record with times near INT_MAX: the total saturates instead of wrapping
                      ResultCase{"Boss_1_Phase_3",
                                 {INT_MAX, INT_MAX, 1},
                                 {"35791394'07''", "35791394'07''", "0'01''"},
                                 "35791394'07''",
                                 2}));

// ---- pause and sound ----

TEST_F(Hud, EscapePausesTheTimerAndResumesWithoutStoringVolumes) {
    ASSERT_TRUE(Scene());
    auto* gm = Comp<_GameManager>("GameManager");
    // Stopping half way between two counts keeps the reading clear of the tick itself, so a frame
    // more or less does not change the score.
    RunUntilGame(5.5);
    const int before = gm->CurrentScore;
    EXPECT_EQ(before, 3); // counts at 3, 4 and 5 s
    // Building and running the scene may already have logged preference writes, so the test
    // compares the count before and after the pause rather than expecting zero.
    const size_t prefsBefore = Events("pref_written").size();
    Press("Escape");
    EXPECT_TRUE(Shown("Canvas/PausePanel"));
    EXPECT_EQ(w.time().timeScale, 0);
    Frames(600); // ten seconds on the wall clock
    EXPECT_EQ(gm->CurrentScore, before);
    Press("Escape");
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_EQ(w.time().timeScale, 1);
    // The clock stood at about 5.5 s through the pause, so one more second of game time crosses
    // just one tick, the one at 6 s.
    RunUntilGame(w.time().gameTime + 1.0);
    EXPECT_EQ(gm->CurrentScore, before + 1);
    EXPECT_FALSE(GlobalPrefs().HasKey("MusicVol"));
    EXPECT_EQ(Events("pref_written").size(), prefsBefore);
}

TEST_F(Hud, EscapeDoesNothingInTheTutorial) {
    ASSERT_TRUE(Scene("Tutorial", false));
    Press("Escape");
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_EQ(w.time().timeScale, 1);
}

// Pause remembers the time scale it stops and gives it back; where the phase has not begun (the
// loading cover) or is over (the lose and result panels) there is nothing to pause.
struct PauseCase {
    const char* name;
    // A plain function pointer, so the lambdas in the case list must not capture; what they need
    // comes in through the two arguments.
    void (*setUp)(Ingame_UI& ui, World& w);
    bool cover;        // the scene starts under a loading cover
    bool pauses;       // the first press shows the pause panel and stops the clock
    float scaleBefore; // the time scale before the first press, and after the second
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class HudPause : public Hud, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(HudPause, TwoPressesGiveBackTheTimeScaleOrNothingHappens) {
    const PauseCase& c = GetParam();
    Json objects = PhaseScene(false);
    // The extra cover object is the reason this test calls `Build` directly instead of `Scene`.
    // The cover's script brings the time scale down to the 0.001 which that case expects.
    if (c.cover)
        objects.push_back(
            {{"name", "LoadingCover"},
             {"components", {{{"type", "CanvasGroup"}, {"alpha", 1}}, {{"type", "LoadingScreenScript"}}}}});
    ASSERT_TRUE(Build("Boss_1_Phase_3", objects));
    ui = Comp<Ingame_UI>("Canvas");
    auto* gm = Comp<_GameManager>("GameManager");
    // These frames let the scene's own start-up happen first, the cover's slowdown included, so
    // that `setUp` has the last word on the time scale.
    Frames(2);
    c.setUp(*ui, w);
    Frames(1);
    // A check on the case itself: if the starting scale were wrong, the comparisons after the two
    // presses would prove nothing.
    ASSERT_FLOAT_EQ(w.time().timeScale, c.scaleBefore);
    const int score = gm->CurrentScore;

    Press("Escape");
    EXPECT_EQ(Shown("Canvas/PausePanel"), c.pauses);
    EXPECT_FLOAT_EQ(w.time().timeScale, c.pauses ? 0.f : c.scaleBefore);
    Frames(600); // ten seconds on the wall clock
    // Where the first press was refused, the second has to be refused as well; it must neither
    // open the panel late nor change the scale.
    Press("Escape");
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_FLOAT_EQ(w.time().timeScale, c.scaleBefore);
    // The limit picks out the 0.001 cases and leaves 0.2 out. At 0.001 the 600 frames add only
    // about 0.01 s of game time, too little for the score to count.
    if (c.scaleBefore < 0.01f) {
        Frames(600);
        EXPECT_EQ(gm->CurrentScore, score) << "the clock behind the panel stays all but stopped";
    }
    // One pair of events for a real pause and none for a refused one, which also catches an
    // unpause reported without a pause before it.
    EXPECT_EQ(Events("paused").size(), c.pauses ? 1u : 0u);
    EXPECT_EQ(Events("unpaused").size(), c.pauses ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Hud, HudPause,
    ::testing::Values(PauseCase{"Playing", [](Ingame_UI&, World&) {}, false, true, 1},
                      PauseCase{"SlowMotion", [](Ingame_UI&, World& w) { w.SetTimeScale(0.2f); }, false, true, 0.2f},
                      PauseCase{"LoadingCover", [](Ingame_UI&, World&) {}, true, false, 0.001f},
                      PauseCase{"LosePanel",
                                [](Ingame_UI& ui, World& w) {
                                    // `LevelEnd` shows the lose panel and the next line sets the
                                    // crawl by hand, so the case starts with both in place.
                                    ui.LevelEnd();
                                    w.SetTimeScale(0.001f);
                                },
                                false, false, 0.001f},
                      PauseCase{"ResultPanel", [](Ingame_UI& ui, World&) { ui.LevelFinish(); }, false, false, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Hud, ResumeInSlowMotionAndEscapeFromTheSoundPanelGiveBackTheSlowMotion) {
    ASSERT_TRUE(Scene());
    w.SetTimeScale(0.2f);
    Press("Escape");
    // The Resume button must restore the remembered scale just as a second Escape does, rather
    // than set it to 1.
    ASSERT_TRUE(Click("Resume"));
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_FLOAT_EQ(w.time().timeScale, 0.2f);

    // The second pause starts from a restored 0.2, so a scale lost in the first round would show
    // here too.
    Press("Escape");
    ASSERT_TRUE(Click("SoundSetting"));
    ASSERT_TRUE(Shown("Canvas/SoundPanel"));
    Press("Escape"); // from the sound panel: back to the game, not to a second pause
    EXPECT_FALSE(Shown("Canvas/SoundPanel"));
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_FLOAT_EQ(w.time().timeScale, 0.2f);
}

TEST_F(Hud, SoundPanelSlidersDriveTheSoundsAndResumeStoresThem) {
    // The volumes are stored before the scene is built because the HUD takes its sliders and
    // sounds from them at start-up. Two different values make a mix-up of the sliders visible.
    GlobalPrefs().SetFloat("MusicVol", 0.25f);
    GlobalPrefs().SetFloat("SfxVol", 0.75f);
    ASSERT_TRUE(Scene());
    Frames(1);
    auto* music = Comp<AudioSource>("Music");
    auto* shipSound = Comp<AudioSource>("Player");
    auto* musicSlider = Comp<Slider>("Canvas/SoundPanel/Box/MusicRow/MusicVolSlider");
    auto* sfxSlider = Comp<Slider>("Canvas/SoundPanel/Box/EffectsRow/SFXVolSlider");
    EXPECT_FLOAT_EQ(musicSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(sfxSlider->value(), 0.75f);
    EXPECT_FLOAT_EQ(music->volume, 0.25f);

    Press("Escape");
    ASSERT_TRUE(Click("SoundSetting"));
    EXPECT_TRUE(Shown("Canvas/SoundPanel"));
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    // The slider change reaches the audio sources within the call itself: no frame runs before the
    // volumes are read.
    musicSlider->SetValue(0.6f);
    sfxSlider->SetValue(0.1f);
    EXPECT_FLOAT_EQ(music->volume, 0.6f);
    EXPECT_FLOAT_EQ(shipSound->volume, 0.1f);
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("MusicVol"), 0.25f) << "moving a slider stores nothing";
    ASSERT_TRUE(Click("SoundSetting")); // the sound panel's back button
    EXPECT_TRUE(Shown("Canvas/PausePanel"));
    EXPECT_FALSE(Shown("Canvas/SoundPanel"));
    // Resume is the step that writes both volumes to the preferences; up to here the stored music
    // volume was still the old 0.25.
    ASSERT_TRUE(Click("Resume"));
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_EQ(w.time().timeScale, 1);
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("MusicVol"), 0.6f);
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("SfxVol"), 0.1f);
}

TEST_F(Hud, AbsentVolumesReadAsSilence) {
    ASSERT_TRUE(Scene());
    Frames(1);
    EXPECT_FLOAT_EQ(Comp<AudioSource>("Music")->volume, 0);
    EXPECT_FLOAT_EQ(Comp<Slider>("Canvas/SoundPanel/Box/MusicRow/MusicVolSlider")->value(), 0);
}

// ---- leaving the phase ----

struct ReplayCase {
    const char* scene;
    const char* loads; // "" when nothing loads
};

class HudReplay : public Hud, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(HudReplay, RestartsTheBossFromItsFirstPhase) {
    ASSERT_TRUE(Scene(GetParam().scene, false));
    Frames(1);
    // as the ship's death leaves things: low health, charges held, the game slowed to a crawl
    StaticVal::playerhealth = 0;
    StaticVal::healthStatUp = 2;
    StaticVal::cpd = 0.1f;
    StaticVal::spawnBuilding = false;
    // The click has to undo this crawl itself, as the time scale belongs to the world and would
    // otherwise hold until something else set it.
    w.SetTimeScale(0.001f);
    ui->LevelEnd();
    ASSERT_TRUE(Click("Replay"));
    // The clock and the static values are put right within the click, before another frame runs.
    // This holds for the Tutorial case as well, though it restarts no boss.
    EXPECT_EQ(w.time().timeScale, 1);
    EXPECT_EQ(StaticVal::playerhealth, 10);
    EXPECT_EQ(StaticVal::healthStatUp, 0);
    EXPECT_EQ(StaticVal::cpd, 0);
    EXPECT_TRUE(StaticVal::spawnBuilding);
    GlobalTracer().CaptureToMemory(true);
    // The click only asks for the scene; the load takes effect in the next frame, so one has to
    // pass before the result is read.
    Frames(1);
    EXPECT_EQ(ActivatedScene(), GetParam().loads);
}

INSTANTIATE_TEST_SUITE_P(Hud, HudReplay,
                         ::testing::Values(ReplayCase{"Boss_1_Phase_1", "Boss_1_Phase_1"},
                                           ReplayCase{"Boss_1_Phase_3", "Boss_1_Phase_1"},
                                           ReplayCase{"Boss_2_Phase_2", "Boss_2_Phase_1"},
                                           ReplayCase{"Boss_3_Phase_2", "Boss_3_Phase_1"}, ReplayCase{"Tutorial", ""}));

TEST_F(Hud, BackToMenuFromPauseStoresVolumesAndLoadsTheMenu) {
    ASSERT_TRUE(Scene());
    Frames(1);
    Press("Escape");
    // The slider is moved while its panel is hidden; leaving for the menu stores what the slider
    // holds, whether or not the player opened the panel.
    Comp<Slider>("Canvas/SoundPanel/Box/MusicRow/MusicVolSlider")->SetValue(0.4f);
    ASSERT_TRUE(Click("BackToMenu"));
    EXPECT_EQ(w.time().timeScale, 1);
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("MusicVol"), 0.4f);
    // The effects slider was not touched, yet its key appears: both volumes are written together.
    EXPECT_TRUE(GlobalPrefs().HasKey("SfxVol"));
    Frames(1);
    EXPECT_EQ(ActivatedScene(), "MainMenu");
}

TEST_F(Hud, LosePanelNamesTheBossOfTheScene) {
    // The boss number picks the name and the phase does not matter; a scene without a boss number
    // gets the general line.
    const std::pair<const char*, const char*> cases[] = {{"Boss_1_Phase_1", "DIDEZIV defeated you"},
                                                         {"Boss_1_Phase_3", "DIDEZIV defeated you"},
                                                         {"Boss_2_Phase_3", "VOZIVUDEV defeated you"},
                                                         {"Boss_3_Phase_2", "VUVEVOVA defeated you"},
                                                         {"Tutorial", "You were defeated"}};
    for (auto [scene, line] : cases) {
        // A fresh scene for each case, so the lose panel starts hidden again and a line left by
        // the previous case cannot pass.
        ASSERT_TRUE(Scene(scene, false));
        EXPECT_FALSE(Shown("Canvas/LosePanel"));
        ui->LevelEnd();
        EXPECT_TRUE(Shown("Canvas/LosePanel"));
        EXPECT_EQ(TextAt("Canvas/LosePanel/Box/TextLose"), line) << scene;
    }
}

// ---- cooldown fills: timed by the ship, shown by the HUD ----

class HudCooldown : public Hud {
protected:
    Player_Controller* pc = nullptr;
    Player_Skill* skill = nullptr;
    Image *shieldBut = nullptr, *dashBut = nullptr, *shieldCD = nullptr, *dashCD = nullptr;
    // `ASSERT_TRUE` works here since `SetUp` returns void, and a fatal failure in it keeps the
    // test body from running, so the tests can use these pointers unchecked.
    void SetUp() override {
        ASSERT_TRUE(Scene());
        Frames(1);
        pc = Comp<Player_Controller>("Player");
        skill = Comp<Player_Skill>("Player");
        shieldBut = Comp<Image>("Canvas/ControlLayer/ControlUI/ShieldParryBut");
        dashBut = Comp<Image>("Canvas/ControlLayer/ControlUI/DashBut");
        // Raw pointers into the scene just built; they are good only as long as that scene is, so
        // these tests do not build another.
        shieldCD = ui->Shield_CD.get();
        dashCD = ui->Dash_CD.get();
        ASSERT_TRUE(pc && skill && shieldBut && dashBut && shieldCD && dashCD);
        // the ship's HUD, wired here: the scene leaves it out so that the opening fades nothing in
        pc->UIScript = ui;
        // Lengths set here, in seconds of game time, so the times in the tests do not depend on
        // the template's values.
        skill->ShieldCooldownTimer = 4;
        skill->DashCooldownTimer = 1.5f;
        shieldBut->raycastTarget = dashBut->raycastTarget = false; // as the skills leave them
    }
};

TEST_F(HudCooldown, ShieldFillRunsDownAndReadiesTheShield) {
    EXPECT_FALSE(shieldCD->gameObject()->activeSelf());
    skill->StartShieldCooldown(*pc);
    EXPECT_TRUE(shieldCD->gameObject()->activeInHierarchy());
    const double start = w.time().gameTime;
    RunUntilGame(start + 2.0);
    // Half of the 4 s is left after 2 s, so the fill is 0.5. The tolerance of 0.02 is worth 0.08
    // s, nearly five frames.
    EXPECT_NEAR(shieldCD->fillAmount(), 0.5f, 0.02f);
    EXPECT_FALSE(shieldBut->raycastTarget);
    RunUntilGame(start + 3.9);
    EXPECT_FALSE(shieldBut->raycastTarget);
    RunUntilGame(start + 4.05);
    EXPECT_TRUE(shieldBut->raycastTarget);
    EXPECT_FALSE(shieldCD->gameObject()->activeSelf());
    // The hidden fill is put back to full, ready for the next cooldown.
    EXPECT_FLOAT_EQ(shieldCD->fillAmount(), 1);
}

TEST_F(HudCooldown, CancelStopsTheLastShieldFillOnly) {
    skill->StartShieldCooldown(*pc);
    RunUntilGame(w.time().gameTime + 1.0);
    // From the first start, the two fills would end at about 4 s and 5 s. The cancel at 2 s stops
    // the second, and the later readings fall at 3.9 s and 4.1 s, so only the first fill can be
    // what readies the shield there.
    pc->ReEnableDashShieldParry(); // a second fill over the first
    RunUntilGame(w.time().gameTime + 1.0);
    skill->CancelShieldCooldown();
    EXPECT_TRUE(shieldBut->raycastTarget) << "ready at once";
    EXPECT_FALSE(shieldCD->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(shieldCD->fillAmount(), 1);
    // The cancel has just readied the button, so it is cleared by hand; otherwise the end of the
    // first fill could not be seen.
    shieldBut->raycastTarget = false;
    // the first fill goes on and readies the shield again at its own end (4 s after it began)
    RunUntilGame(w.time().gameTime + 1.9);
    EXPECT_FALSE(shieldBut->raycastTarget);
    RunUntilGame(w.time().gameTime + 0.2);
    EXPECT_TRUE(shieldBut->raycastTarget);
    skill->CancelShieldCooldown(); // nothing running: harmless
}

TEST_F(HudCooldown, DashFillReadiesTheDashAndZeroLengthEndsAtOnce) {
    skill->StartDashCooldown(*pc);
    const double start = w.time().gameTime;
    RunUntilGame(start + 1.4);
    EXPECT_FALSE(dashBut->raycastTarget);
    // With 0.1 s of the 1.5 s left the fill is nearly empty but must not have reached zero.
    EXPECT_GT(dashCD->fillAmount(), 0);
    RunUntilGame(start + 1.55);
    EXPECT_TRUE(dashBut->raycastTarget);
    EXPECT_FALSE(dashCD->gameObject()->activeSelf());

    skill->ShieldCooldownTimer = 0;
    skill->StartShieldCooldown(*pc);
    EXPECT_TRUE(shieldBut->raycastTarget) << "re-enabled in the same step";
    EXPECT_FALSE(shieldCD->gameObject()->activeSelf());
}

TEST_F(HudCooldown, FillsHoldWhilePaused) {
    skill->StartShieldCooldown(*pc);
    RunUntilGame(w.time().gameTime + 1.0);
    const float fill = shieldCD->fillAmount();
    w.SetTimeScale(0);
    // Ten real seconds, well over the 4 s cooldown: a fill timed by the wall clock would have
    // finished and readied the shield.
    Frames(600);
    EXPECT_FLOAT_EQ(shieldCD->fillAmount(), fill);
    EXPECT_FALSE(shieldBut->raycastTarget);
}

// ---- indicator flashes ----

TEST_F(Hud, HitFlashShowsForItsDelayOnTheCallersClock) {
    ASSERT_TRUE(Scene());
    Frames(1);
    auto* stats = Comp<Player_Stats>("Player");
    const std::string left = "Canvas/Indicators/IndicatorLeft", right = "Canvas/Indicators/IndicatorRight";
    // If the template gave two looks the same sprite, the comparisons below would pass without the
    // sprite ever changing.
    ASSERT_NE(ui->GetHitIndicator[0], ui->NormalIndicator[0]);
    ASSERT_NE(ui->ShieldIndicator[0], ui->NormalIndicator[0]);
    // The flash is a sequence run by the ship's `Player_Stats`, not by the HUD. Its first step
    // happens inside this call, so the hit look can be checked before any frame.
    stats->StartSequence(ui->initialIndicatorAppearOnce("hit", 1.5f));
    const double start = w.time().gameTime;
    EXPECT_EQ(SpriteOf(left), ui->GetHitIndicator[0].name);
    EXPECT_EQ(SpriteOf(right), ui->GetHitIndicator[1].name);
    EXPECT_TRUE(Shown(left + "/HitGlow"));
    RunUntilGame(start + 1.45);
    EXPECT_TRUE(Shown(right + "/HitGlow"));
    RunUntilGame(start + 1.55);
    EXPECT_EQ(SpriteOf(left), ui->NormalIndicator[0].name);
    EXPECT_FALSE(Shown(left + "/HitGlow"));
    EXPECT_FALSE(Shown(right + "/HitGlow"));

    // an unknown look changes no sprite but still waits and restores the resting look
    ui->initialIndicatorAppearRepeat("shield");
    // The shield look set just before is neither the resting look nor the hit look, so it shows
    // both that the unknown name left the sprite alone and that the wait ended in the resting
    // look.
    stats->StartSequence(ui->initialIndicatorAppearOnce("zap", 0.5f));
    EXPECT_EQ(SpriteOf(left), ui->ShieldIndicator[0].name);
    RunUntilGame(w.time().gameTime + 0.6);
    EXPECT_EQ(SpriteOf(left), ui->NormalIndicator[0].name);
}

TEST_F(Hud, ShieldBlinksThreeTimesAndEndsWithItsCaller) {
    ASSERT_TRUE(Scene());
    Frames(1);
    auto* stats = Comp<Player_Stats>("Player");
    const std::string left = "Canvas/Indicators/IndicatorLeft";
    ui->initialIndicatorAppearRepeat("shield");
    EXPECT_EQ(SpriteOf(left), ui->ShieldIndicator[0].name);
    // Three blinks, each 0.2 s on and 0.2 s off, last 1.2 s.
    stats->StartSequence(ui->indicatorAppear("shield", 3, 0.2f));
    const double start = w.time().gameTime;
    std::string looks;
    // Seven samples at 0.1, 0.3 and so on up to 1.3 s: six fall inside the blinks and alternate,
    // and the last comes after the end and must show the resting look.
    for (int i = 0; i < 7; ++i) { // the middle of each 0.2 s step
        RunUntilGame(start + 0.1 + 0.2 * i);
        looks += SpriteOf(left) == ui->ShieldIndicator[0].name ? 'S' : 'n';
    }
    EXPECT_EQ(looks, "SnSnSnn");
    // started on the ship's behaviour, the flash ends with the ship, not with the HUD
    stats->StartSequence(ui->indicatorAppear("hit", 5, 0.2f));
    EXPECT_EQ(SpriteOf(left), ui->GetHitIndicator[0].name);
    // Five blinks would last 2 s, so after 2.5 s a running flash would have restored the resting
    // look. The hit look still showing proves that the sequence stopped with the ship.
    At("Player")->SetActive(false);
    RunUntilGame(w.time().gameTime + 2.5);
    EXPECT_EQ(SpriteOf(left), ui->GetHitIndicator[0].name);
}

// ---- tilt, control layer, curtain, controllers ----

TEST_F(Hud, HealthPanelLeansAboutFiveDegreesAndSettlesLevel) {
    ASSERT_TRUE(Scene());
    GameObject* panel = At("Canvas/HealthPanel");
    // Euler angles come back from 0 to 360, so a lean of -5.4 reads as 354.6; this turns it into a
    // signed angle.
    auto tilt = [&] {
        float z = panel->localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    };
    // Eight steps of 0.6 give 4.8, still under 5, and the ninth gives 5.4, where the lean stops.
    // The bounds of 5 and 5.5 below depend on this frame time.
    const double dt = 1.0 / 50; // 0.6 degrees a frame: the last step goes past 5
    for (float dir : {-1.f, 1.f}) {
        float most = 0;
        for (int i = 0; i < 50; ++i) {
            Frames(1, dt);
            ui->rotateUI(dir);
            most = std::max(most, std::abs(tilt()));
        }
        EXPECT_GT(most, 5.f) << dir;
        EXPECT_LT(most, 5.5f) << dir;
        EXPECT_NEAR(tilt(), -dir * 5.4f, 0.01f) << "leans toward the steering side";
        for (int i = 0; i < 50; ++i) {
            Frames(1, dt);
            ui->rotateUI(0);
        }
        // Compared exactly, not within a tolerance: the return has to end on level itself, and the
        // second direction then starts from a true zero.
        EXPECT_EQ(panel->localRotation(), Quat(1, 0, 0, 0)) << "exactly level";
        EXPECT_EQ(ui->angle, 0);
    }
}

TEST_F(Hud, ControlLayerFadesInAndHidesAtPhaseEnd) {
    ASSERT_TRUE(Scene());
    Frames(1);
    auto* cg = Comp<CanvasGroup>("Canvas/ControlLayer");
    EXPECT_EQ(cg->alpha, 0);
    EXPECT_FALSE(cg->interactable);
    ui->EnableCanvas();
    const double start = w.time().gameTime;
    // The layer accepts input from about half a second in, before the fade ends at about one
    // second. The readings at 0.4 and 0.55 s bracket that moment.
    RunUntilGame(start + 0.4);
    EXPECT_FALSE(cg->interactable);
    RunUntilGame(start + 0.55);
    EXPECT_TRUE(cg->interactable);
    RunUntilGame(start + 1.1);
    EXPECT_FLOAT_EQ(cg->alpha, 1);
    ui->DisableAllUnecessaryUIWhenEndPhase();
    EXPECT_FALSE(Shown("Canvas/ControlLayer"));
    EXPECT_FALSE(Shown("Canvas/ControlLayer/ControlUI/DashBut"));
}

TEST_F(Hud, CurtainOpensAtTheStartAndClosesOnRequest) {
    ASSERT_TRUE(Scene());
    auto* curtain = Comp<Animator>("Canvas/TransitionPanel");
    auto* cg = Comp<CanvasGroup>("Canvas/TransitionPanel");
    EXPECT_TRUE(Shown("Canvas/TransitionPanel"));
    EXPECT_FALSE(curtain->GetBool("Close"));
    // `RunUntilGame` takes an absolute game time, so 1.5 and 3.05 count from the start of the
    // scene; later waits add to the current time instead.
    RunUntilGame(1.5);
    EXPECT_EQ(curtain->CurrentState(), "Opening");
    EXPECT_LT(cg->alpha, 0.1f);
    RunUntilGame(3.05);
    EXPECT_FALSE(Shown("Canvas/TransitionPanel"));
    // The opened curtain has switched its object off, so closing must show the panel again as well
    // as set the animator's flag.
    ui->EnableTransitionTableToClose();
    EXPECT_TRUE(Shown("Canvas/TransitionPanel"));
    EXPECT_TRUE(curtain->GetBool("Close"));
    RunUntilGame(w.time().gameTime + 1.2);
    EXPECT_EQ(curtain->CurrentState(), "Closing");
    EXPECT_FLOAT_EQ(cg->alpha, 1);
    EXPECT_EQ(Events("curtain_close").size(), 1u);
}

TEST_F(Hud, NamedControllerHidesTheOnScreenControls) {
    struct Case {
        std::vector<std::string> pads;
        bool controlsShown;
        const char* label;
    };
    for (const Case& c : {Case{{}, true, ""}, Case{{"Xbox Wireless"}, false, "Xbox Wireless"}, Case{{""}, true, ""}}) {
        // The names are set and the input updated before the scene is built, because the HUD looks
        // for a controller as it starts.
        GlobalInput().SetControllerNames(c.pads);
        GlobalInput().Update(0);
        ASSERT_TRUE(Scene());
        EXPECT_EQ(Shown("Canvas/ControlLayer/ControlUI"), c.controlsShown) << c.label;
        EXPECT_EQ(TextAt("Canvas/GamepadName"), c.label);
    }
}

// The touch controls hold what the keyboard's K and L and the steering keys give.
TEST_F(Hud, OnScreenControlsHoldTheSkillButtonsAndSteer) {
    ASSERT_TRUE(Scene());
    const auto* stick = Comp<OnScreenStick>("Canvas/ControlLayer/ControlUI/Joystick");
    const auto* dash = Comp<OnScreenButton>("Canvas/ControlLayer/ControlUI/DashBut");
    const auto* shield = Comp<OnScreenButton>("Canvas/ControlLayer/ControlUI/ShieldParryBut");
    ASSERT_TRUE(stick && dash && shield);
    EXPECT_EQ(stick->horizontalAxis, "Horizontal");
    EXPECT_EQ(stick->verticalAxis, "");
    EXPECT_EQ(dash->button, "Fire2");
    EXPECT_EQ(shield->button, "Fire3");
}

// ---- the frame-rate overlay ----

TEST_F(Hud, FrameRateOverlayMeasuresRealTimeAtTheScreensSize) {
    Device().height = 1080;
    Device().width = 1920;
    // Stored before the build, as the overlay takes its on or off state from the preference when
    // it starts.
    GlobalPrefs().SetInt("showFps", 1);
    ASSERT_TRUE(Build("Boss_1_Phase_1", Json::array({{{"name", "Fps"}, {"components", {{{"type", "FPSDisplay"}}}}}})));
    auto* fps = Comp<FPSDisplay>("Fps");
    w.SetTimeScale(0); // paused: the overlay still measures the wall clock
    GuiLabels().clear();
    // Enough frames for the measured frame time to settle on 1/60 s to within the tolerance.
    Frames(300);
    EXPECT_NEAR(fps->deltaTime, 1.0 / 60, 1e-5);
    // Labels pile up from frame to frame, so the list is emptied to leave just one frame's drawing
    // to be counted.
    GuiLabels().clear();
    Frames(1);
    ASSERT_EQ(GuiLabels().size(), 1u);
    const GuiLabelCmd& l = GuiLabels()[0];
    EXPECT_EQ(l.text, "16.7 ms (60 fps)");
    EXPECT_EQ(l.fontSize, 21);
    EXPECT_EQ(l.x, 0);
    EXPECT_EQ(l.y, 0);
    EXPECT_EQ(l.w, 1920);
    EXPECT_EQ(l.h, 21);
    EXPECT_EQ(l.color, (Color{1, 1, 1, 1}));
    GuiLabels().clear();
    // The device size is global and outlives this test's world, so it is set again for the tests
    // that follow.
    Device().width = 1280;
    Device().height = 720;
    // 0.0125 s is 12.5 ms, and 1 / 0.0125 is 80. A frame time of zero must give 0 fps rather than
    // a division by zero.
    EXPECT_EQ(FPSDisplay::Format(0.0125f), "12.5 ms (80 fps)");
    EXPECT_EQ(FPSDisplay::Format(0), "0.0 ms (0 fps)");
}

// Off on a first start; F3 (the "FrameRate" button) and the settings switch flip it, the choice is
// kept as "showFps" and the switch's label reads it.
TEST_F(Hud, FrameRateOverlayIsOffUntilSwitchedOnAndRemembered) {
    ASSERT_TRUE(Build(
        "Boss_1_Phase_1",
        Json::array({{{"name", "Fps"}, {"components", {{{"type", "FPSDisplay"}, {"stateLabel", {{"ref", "State"}}}}}}},
                     {{"name", "State"}, {"components", {{{"type", "Text"}, {"text", "?"}}}}}})));
    auto* fps = Comp<FPSDisplay>("Fps");
    auto* state = Comp<Text>("State");
    // Each call runs one frame, and that frame is also the one in which a button set just before
    // it is noticed. The label list is left empty for the next call.
    const auto drawn = [&] {
        GuiLabels().clear();
        Frames(1);
        const bool any = !GuiLabels().empty();
        GuiLabels().clear();
        return any;
    };
    EXPECT_FALSE(drawn());
    // Starting up with no stored choice must not write one; the key appears only after the first
    // flip.
    EXPECT_FALSE(GlobalPrefs().HasKey("showFps"));
    EXPECT_EQ(state->text, "OFF");
    GlobalInput().SetButton(InputSource::Script, "FrameRate", true);
    EXPECT_TRUE(drawn());
    // Letting go of the button must not count as a flip: the overlay stays on.
    GlobalInput().SetButton(InputSource::Script, "FrameRate", false);
    EXPECT_TRUE(drawn()); // a held key flips it once
    EXPECT_EQ(GlobalPrefs().GetInt("showFps"), 1);
    EXPECT_EQ(state->text, "ON");
    fps->Toggle(); // the settings switch
    EXPECT_FALSE(drawn());
    // The fallback of 1 differs from the expected 0, so this passes only if a 0 was really stored.
    EXPECT_EQ(GlobalPrefs().GetInt("showFps", 1), 0);
    EXPECT_EQ(state->text, "OFF");
}

} // namespace
} // namespace rf::hudtest
