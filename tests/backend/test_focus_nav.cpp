// Keyboard and controller navigation of the game's own panels, laid out at 1280x720 as the window
// lays them out: where the focus starts, where each arrow takes it, what back does. Keys and the pad
// go through SDL's event queue and the window's input, as a player's do.
#include "../test_support.hpp"
#include "backend_fixture.hpp"
#include "platform/ui_focus.hpp"
#include "state/StaticVal.hpp"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace rf::backendtest {
namespace {

const std::string kNavData = std::string(RINGFIRE_TEST_DIR) + "/../data";

// A scene of the game as the game loads it, stepped with the window's events each frame.
struct NavScene {
    testsupport::QuietGameState state;
    World w;
    explicit NavScene(const std::string& name, int page = 1) {
        w.MakeCurrent();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        std::ifstream in(kNavData + "/build.json");
        const auto names = nlohmann::json::parse(in)["scenes"].get<std::vector<std::string>>();
        w.SetBuildList(names, kNavData);
        w.SetSaveDir(testsupport::FreshTestFolder("ringfire_focus").string());
        w.onInput = [this] { GlobalInput().Update(w.time().unscaledDeltaTime); };
        GlobalPrefs().SetInt("levelSelection", page); // the first boss's page: its buttons are live
        StaticVal::firstLaunch = false;
        int index = -1;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) index = int(i);
        std::string err;
        EXPECT_TRUE(index >= 0 && w.LoadSceneNow(index, err)) << name << ": " << err;
        Step(3);
    }
    ~NavScene() {
        Window().PollEvents(w, GlobalInput()); // a pad that left is let go of its slot
        Window().input().ReleaseAll(w, GlobalInput());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Window().PollEvents(w, GlobalInput());
            w.Frame(1.0 / 60);
        }
    }
    void RunFor(double seconds) { Step(int(seconds * 60 + 0.5)); }
    GameObject* At(const std::string& path) {
        GameObject* o = w.FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    std::string Focused() const {
        const GameObject* f = w.focus().focused();
        return f ? f->name() : "(none)";
    }
};

// A key pressed in one frame and let go in the next.
void Tap(NavScene& s, SDL_Scancode sc) {
    PushKey(sc, true);
    s.Step();
    PushKey(sc, false);
    s.Step();
}

struct Move {
    const char* from;
    SDL_Scancode key;
    const char* to;
};

void CheckMoves(NavScene& s, const std::string& panel, const std::vector<Move>& moves) {
    for (const Move& m : moves) {
        SCOPED_TRACE(std::string(m.from) + " " + SDL_GetScancodeName(m.key));
        s.w.focus().Focus(s.w, s.At(panel + m.from));
        ASSERT_EQ(s.Focused(), s.At(panel + m.from)->name());
        Tap(s, m.key);
        EXPECT_EQ(s.Focused(), m.to);
    }
}

TEST(FocusNav, LevelSelectionStartsOnPlayAndArrowsGoWhereTheyPoint) {
    NavScene s("MainMenu");
    s.RunFor(1.2); // the fade from black
    ASSERT_EQ(s.w.focus().panel()->gameObject(), s.At("Canvas/MainMenuPanel"));
    EXPECT_EQ(s.Focused(), "PlayBut");
    // 16:9: the page arrows at the middle of the sides, PLAY low in the middle, the leaderboard top
    // right, the bottom row SETTINGS CREDITS . ABOUT QUIT
    CheckMoves(s, "Canvas/MainMenuPanel/",
               {
                   {"PlayBut", SDL_SCANCODE_DOWN, "opencredit"},
                   {"PlayBut", SDL_SCANCODE_LEFT, "opencredit"},
                   {"PlayBut", SDL_SCANCODE_UP, "LeftButLevelSelect"},
                   {"opensetting", SDL_SCANCODE_RIGHT, "opencredit"},
                   {"opencredit", SDL_SCANCODE_RIGHT, "aboutme"},
                   {"aboutme", SDL_SCANCODE_RIGHT, "ExitGame"},
                   {"ExitGame", SDL_SCANCODE_RIGHT, "ExitGame"}, // nothing further: it stays
                   {"ExitGame", SDL_SCANCODE_UP, "leaderboard"}, // the same column
                   {"opensetting", SDL_SCANCODE_UP, "LeftButLevelSelect"},
                   {"LeftButLevelSelect", SDL_SCANCODE_UP, "leaderboard"},
                   {"leaderboard", SDL_SCANCODE_DOWN, "ExitGame"},
                   {"opencredit", SDL_SCANCODE_W, "PlayBut"}, // WASD as the arrows
               });
    // the next-page button is greyed on the last reachable page: the focus never lands there
    for (GameObject* c : UiFocus::Controls(*s.w.focus().panel())) EXPECT_NE(c->name(), "RightButLevelSelect");
}

TEST(FocusNav, EscapeClosesSettingsFirstThenAsksBeforeQuitting) {
    NavScene s("MainMenu");
    s.RunFor(1.2);
    s.w.focus().Focus(s.w, s.At("Canvas/MainMenuPanel/opensetting"));
    Tap(s, SDL_SCANCODE_RETURN);
    s.RunFor(2.2); // the cross-fade
    ASSERT_TRUE(s.At("Canvas/SettingPanel")->activeSelf());
    EXPECT_EQ(s.Focused(), "musicvol");

    // a focused slider takes left and right; up and down go between the rows
    Slider* music = s.At("Canvas/SettingPanel/Box/MusicRow/musicvol")->Get<Slider>();
    const float before = music->value();
    Tap(s, SDL_SCANCODE_RIGHT);
    EXPECT_NEAR(music->value(), std::min(before + 0.1f, 1.f), 1e-5);
    Tap(s, SDL_SCANCODE_LEFT);
    Tap(s, SDL_SCANCODE_LEFT);
    EXPECT_NEAR(music->value(), before - 0.1f, 1e-5);
    EXPECT_EQ(s.Focused(), "musicvol");
    Tap(s, SDL_SCANCODE_DOWN);
    EXPECT_EQ(s.Focused(), "sfxvol");
    // held, a direction repeats after a short wait
    PushKey(SDL_SCANCODE_DOWN, true);
    s.RunFor(1.0);
    PushKey(SDL_SCANCODE_DOWN, false);
    s.Step();
    EXPECT_EQ(s.Focused(), "SubmitVol") << "the last control of the panel";

    Tap(s, SDL_SCANCODE_ESCAPE);
    s.RunFor(2.2);
    EXPECT_FALSE(s.At("Canvas/SettingPanel")->activeSelf()) << "Escape closes Settings";
    EXPECT_FALSE(s.At("Canvas/QuitPanel")->activeSelf());
    EXPECT_FLOAT_EQ(GlobalPrefs().GetFloat("MusicVol"), before - 0.1f) << "and keeps the volume set there";
    EXPECT_EQ(s.Focused(), "PlayBut");

    Tap(s, SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(s.At("Canvas/QuitPanel")->activeSelf()) << "a second Escape asks";
    EXPECT_EQ(s.Focused(), "No");
    Tap(s, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(s.At("Canvas/QuitPanel")->activeSelf()) << "and a third one answers NO";
    EXPECT_EQ(s.Focused(), "PlayBut");
}

TEST(FocusNav, FightPanelsStartOnTheirDefaultAndGoBack) {
    NavScene s("Boss_1_Phase_1");
    s.At("LoadingCover")->SetActive(false);
    struct Case {
        const char* panel;
        const char* first;
        std::vector<Move> moves; // from the panel's root
    };
    const Case cases[] = {
        {"Canvas/PausePanel",
         "Resume",
         {{"Box/Resume", SDL_SCANCODE_DOWN, "SoundSetting"},
          {"Box/SoundSetting", SDL_SCANCODE_DOWN, "Replay"},
          {"Box/Replay", SDL_SCANCODE_DOWN, "BackToMenu"},
          {"Box/BackToMenu", SDL_SCANCODE_UP, "Replay"},
          {"Box/Resume", SDL_SCANCODE_UP, "Resume"}}},
        {"Canvas/StatUpPanel/ChoicePanel",
         "ContinueGame",
         {{"ContinueGame", SDL_SCANCODE_UP, "AddHealth"},
          {"AddHealth", SDL_SCANCODE_RIGHT, "AddAttack"},
          {"AddAttack", SDL_SCANCODE_LEFT, "AddHealth"},
          {"AddAttack", SDL_SCANCODE_DOWN, "ContinueGame"}}},
        {"Canvas/LosePanel", "Replay", {{"Box/Replay", SDL_SCANCODE_DOWN, "BackToMenu"}}},
        {"Canvas/ResultPanel", "NextBoss", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        s.At(c.panel)->SetActive(true);
        s.Step();
        EXPECT_EQ(s.Focused(), c.first);
        CheckMoves(s, std::string(c.panel) + "/", c.moves);
        s.At(c.panel)->SetActive(false);
    }
}

TEST(FocusNav, EscapePausesTheSoundPanelGoesBackFirstAndEscapeResumes) {
    NavScene s("Boss_1_Phase_1");
    s.At("LoadingCover")->SetActive(false);
    s.w.SetTimeScale(1); // as the cover's button leaves it
    s.Step();
    Tap(s, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(s.At("Canvas/PausePanel")->activeSelf());
    EXPECT_EQ(s.w.time().timeScale, 0.f);
    EXPECT_EQ(s.Focused(), "Resume");
    Tap(s, SDL_SCANCODE_DOWN);
    Tap(s, SDL_SCANCODE_SPACE); // SOUND
    ASSERT_TRUE(s.At("Canvas/SoundPanel")->activeSelf());
    EXPECT_EQ(s.Focused(), "MusicVolSlider");
    Tap(s, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(s.At("Canvas/SoundPanel")->activeSelf()) << "back leaves the sound panel first";
    EXPECT_TRUE(s.At("Canvas/PausePanel")->activeSelf());
    EXPECT_EQ(s.w.time().timeScale, 0.f) << "still paused";
    EXPECT_EQ(s.Focused(), "Resume");
    Tap(s, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(s.At("Canvas/PausePanel")->activeSelf());
    EXPECT_EQ(s.w.time().timeScale, 1.f);
    EXPECT_EQ(s.w.focus().panel(), nullptr) << "no focus while the fight runs";
}

// A controller alone: its events pushed into SDL's queue as a pad sends them.
class PadEvents {
public:
    PadEvents() {
        SDL_VirtualJoystickDesc desc = PadDesc("Nav Pad");
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        joy_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
        id_ = joy_ ? SDL_JoystickInstanceID(joy_) : -1;
    }
    ~PadEvents() {
        if (joy_) SDL_JoystickClose(joy_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    bool ok() const { return joy_ != nullptr; }
    void Button(Uint8 b, bool down) const {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = id_;
        e.cbutton.button = b;
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    void Axis(Uint8 axis, Sint16 v) const {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = id_;
        e.caxis.axis = axis;
        e.caxis.value = v;
        SDL_PushEvent(&e);
    }
    void Press(NavScene& s, Uint8 b) const {
        Button(b, true);
        s.Step();
        Button(b, false);
        s.Step();
    }

private:
    int index_ = -1;
    SDL_Joystick* joy_ = nullptr;
    SDL_JoystickID id_ = -1;
};

TEST(FocusNav, ControllerAloneMovesPressesAndGoesBack) {
    NavScene s("MainMenu");
    PadEvents pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    s.RunFor(1.2);
    ASSERT_EQ(s.Focused(), "PlayBut") << "panel: "
                                      << (s.w.focus().panel() ? s.w.focus().panel()->gameObject()->name() : "none");

    pad.Press(s, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(s.Focused(), "opencredit") << "the d-pad moves the focus";
    pad.Press(s, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(s.Focused(), "opensetting");
    // the stick: one step per push, however long it is held short of the repeat; back to rest in between
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    s.Step(5);
    EXPECT_EQ(s.Focused(), "opencredit");
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 12000); // eased off but not at rest: no new push
    s.Step(2);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    s.Step(2);
    EXPECT_EQ(s.Focused(), "opencredit");
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    s.Step();
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    s.Step(2);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    s.Step();
    EXPECT_EQ(s.Focused(), "aboutme");

    // east is back: the question; south presses the focused NO
    pad.Press(s, SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(s.At("Canvas/QuitPanel")->activeSelf());
    EXPECT_EQ(s.Focused(), "No");
    pad.Press(s, SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(s.At("Canvas/QuitPanel")->activeSelf());
    EXPECT_EQ(s.Focused(), "PlayBut");
    // the east button is the dash in a fight: its game button goes with it
    pad.Button(SDL_CONTROLLER_BUTTON_B, true);
    s.Step();
    EXPECT_TRUE(GlobalInput().GetButton("Fire2"));
    pad.Button(SDL_CONTROLLER_BUTTON_B, false);
    s.Step();
    pad.Press(s, SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(s.At("Canvas/QuitPanel")->activeSelf());
}

} // namespace
} // namespace rf::backendtest
