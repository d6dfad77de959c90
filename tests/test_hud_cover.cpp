// The loading cover over a phase's start: the game held almost still under a tip and a waiting
// tune, then the fade-out at any frame rate, the fade-in up to the stored music volume, and the
// boss's sound coming back.
#include "state/LoadingScreenScript.hpp"
#include "test_hud_fixture.hpp"

namespace rf::hudtest {
namespace {

class HudCover : public HudWorld {
protected:
    LoadingScreenScript* cover = nullptr;
    AudioSource *music = nullptr, *boss = nullptr, *click = nullptr;

    bool Scene() {
        const Json objects = Json::array({
            {{"name", "Music"}, {"components", {{{"type", "AudioSource"}, {"clip", "music_boss"}, {"volume", 0.8}}}}},
            {{"name", "BossSound"}, {"components", {{{"type", "AudioSource"}, {"clip", "boss_hum"}, {"loop", true}}}}},
            {{"name", "LoadingCover"},
             {"components",
              {{{"type", "Canvas"}},
               {{"type", "CanvasGroup"}, {"alpha", 1}},
               {{"type", "AudioSource"}},
               {{"type", "LoadingScreenScript"},
                {"AudioSourceBGM", {{"ref", "Music"}}},
                {"AudioSourceSFX", {{"ref", "LoadingCover"}}},
                {"AudioSourceBoss", {{"ref", "BossSound"}}},
                {"NormalBGM", "music_boss"},
                {"LoadingScreenBGM", "music_loading"},
                {"ClickSFX", "ui_click"},
                {"TextClue", {{"ref", "LoadingCover/Tip"}}},
                {"ClueString", {"tip one", "tip two", "tip three"}}}}},
             {"children",
              {{{"name", "Tip"}, {"components", {{{"type", "Text"}}}}},
               {{"name", "Play"},
                {"components",
                 {{{"type", "Button"},
                   {"onClick",
                    {{{"target", {{"ref", "LoadingCover"}}},
                      {"component", "LoadingScreenScript"},
                      {"op", "Play"}}}}}}}}}}},
        });
        if (!Build("Boss_1_Phase_1", objects)) return false;
        cover = Comp<LoadingScreenScript>("LoadingCover");
        music = Comp<AudioSource>("Music");
        boss = Comp<AudioSource>("BossSound");
        click = Comp<AudioSource>("LoadingCover");
        return cover && music && boss && click;
    }
    // Frames of `dt` real seconds until the cover object is gone (or a limit); returns the real
    // seconds that took.
    double RunUntilLifted(double dt, double limit = 10) {
        const double start = w.time().realTime;
        while (At("LoadingCover")->activeSelf() && w.time().realTime - start < limit) w.Frame(dt);
        return w.time().realTime - start;
    }
};

TEST_F(HudCover, HoldsTheGameUnderATipAndTheWaitingTune) {
    ASSERT_TRUE(Scene());
    Frames(1);
    EXPECT_FLOAT_EQ(w.time().timeScale, 0.001f);
    const std::string tip = Comp<Text>("LoadingCover/Tip")->text;
    EXPECT_TRUE(tip == "tip one" || tip == "tip two" || tip == "tip three") << tip;
    EXPECT_EQ(music->clip.name, "music_loading");
    EXPECT_TRUE(boss->mute);
    EXPECT_FALSE(Shown("BossSound"));
    Frames(600); // ten seconds on the wall clock: a hundredth of a second of game time
    EXPECT_LT(w.time().gameTime, 0.011);
    EXPECT_TRUE(Shown("LoadingCover"));
}

// The fade-out counts frame time x 800 at time scale 0.001, so it takes about the same wall-clock
// time at any frame rate; then the game clock runs again and the music rises to its setting.
TEST_F(HudCover, PlayFadesOutAtAnyFrameRateAndBringsTheSoundBack) {
    struct Case {
        double fps;
        float startVol; // the HUD sets the music to the stored volume; a scene may start louder
        float musicVol;
    };
    for (Case c : {Case{60, 0.5f, 0.5f}, Case{30, 0.8f, 0.5f}, Case{144, 0.3f, 0.3f}, Case{60, 0.f, 0.f}}) {
        GlobalPrefs().SetFloat("MusicVol", c.musicVol);
        ASSERT_TRUE(Scene());
        music->volume = c.startVol;
        const double dt = 1.0 / c.fps;
        Frames(3, dt);
        ASSERT_TRUE(ClickObjectNamed(w, "Play"));
        ASSERT_FALSE(click->history().empty());
        EXPECT_EQ(click->history().back().clip, "ui_click");
        const double start = w.time().realTime;
        auto* cg = Comp<CanvasGroup>("LoadingCover");
        while (cg->alpha > 0 && w.time().realTime - start < 5) w.Frame(dt);
        const double fadeOut = w.time().realTime - start;
        EXPECT_NEAR(fadeOut, 0.625, 0.05) << c.fps << " fps";
        EXPECT_LE(music->volume, std::max(0.f, c.startVol - 0.5f) + 1e-4f) << "lowered by at least 0.5";
        w.Frame(dt);
        EXPECT_FLOAT_EQ(w.time().timeScale, 1);
        EXPECT_FALSE(boss->mute);
        EXPECT_TRUE(Shown("BossSound"));
        ASSERT_FALSE(boss->history().empty()) << "the boss's sound plays again";
        EXPECT_EQ(music->clip.name, "music_boss");
        const double lifted = RunUntilLifted(dt);
        EXPECT_NEAR(lifted, 1.0, 2 * dt + 1e-6) << "fades in over one second of game time";
        EXPECT_FALSE(At("LoadingCover")->activeSelf());
        EXPECT_GE(music->volume, c.musicVol) << c.fps;
        EXPECT_LE(music->volume, c.musicVol + float(dt) + 1e-6f) << "stops rising once it reaches the setting";
        if (c.musicVol == 0) {
            EXPECT_EQ(music->volume, 0) << "a volume of 0 leaves the music silent";
        }
    }
}

TEST_F(HudCover, PressingTwiceRunsTwoFadesThatBothEnd) {
    GlobalPrefs().SetFloat("MusicVol", 0.5f);
    ASSERT_TRUE(Scene());
    Frames(2);
    ASSERT_TRUE(ClickObjectNamed(w, "Play"));
    Frames(3);
    ASSERT_TRUE(ClickObjectNamed(w, "Play"));
    EXPECT_LT(RunUntilLifted(1.0 / 60), 3);
    EXPECT_EQ(Events("loading_cover_lifted").size(), 2u);
    EXPECT_FLOAT_EQ(w.time().timeScale, 1);
    EXPECT_EQ(w.RunningSequenceCount(), 0u);
}

} // namespace
} // namespace rf::hudtest
