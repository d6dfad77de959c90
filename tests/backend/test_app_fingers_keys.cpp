// Scripted fingers and keys in headless runs of the game executable: they go through the window's
// own input (picked like a real touch, handled like the keyboard) on an offscreen frame.
#include "../app_runner.hpp"

#include <fstream>

namespace rf::apptest {
namespace {

class AppFingersKeys : public AppTest {};

TEST_F(AppFingersKeys, AScreenshotThatCannotBeWrittenFailsTheRunNamingTheFile) {
    const std::string shot = (dir / "no-such-folder" / "menu.png").string();
    const RunResult r = RunScript("--scene 0 --seconds 2 --screenshot " + shot + " --at 0.5", "");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(shot), std::string::npos) << r.output;
    EXPECT_TRUE(Events(trace, "screenshot").empty()) << "not traced as written";
}

TEST_F(AppFingersKeys, StickAndArrowKeysSteerTheShip) {
    struct Case {
        const char* name;
        const char* script; // from 6 s of game time, when the opening is surely over
        int direction;      // +1: toward the waypoint on the right
    };
    // the on-screen stick sits bottom left, its centre near (173, 560)
    const Case cases[] = {
        {"nothing steers", "", 0},
        {"stick held right", "6 hold 250 560 1.5\n", +1},
        {"stick held left", "6 hold 96 560 1.5\n", -1},
        {"stick dragged right", "6 drag 173 560 260 560 0.3\n", +1},
        {"a tap on the stick is too short to steer", "6 tap 250 560\n", 0},
        {"arrow key right", "6 keydown Right\n7.5 keyup Right\n", +1},
        {"arrow key left", "6 keydown Left\n7.5 keyup Left\n", -1},
    };
    for (const Case& c : cases) {
        const RunResult r =
            RunScript("--scene Boss_1_Phase_1 --seconds 10", std::string("0.5r click Play\n") + c.script);
        ASSERT_EQ(r.code, 0) << c.name << "\n" << r.output;
        const auto wps = Events(trace, "player_waypoint");
        ASSERT_FALSE(wps.empty()) << c.name;
        const auto& home = wps.front();
        int next = -1;
        for (const auto& e : wps)
            if (e["t"].get<double>() > 6) {
                next = e["current"].get<int>();
                break;
            }
        const int want = c.direction > 0 ? home["right"].get<int>() : c.direction < 0 ? home["left"].get<int>() : -1;
        EXPECT_EQ(next, want) << c.name << " (-1: the ship stayed at waypoint " << home["current"] << ")";
    }
}

TEST_F(AppFingersKeys, DragOnTheMenuModelSpinsIt) {
    // the title ship turns slowly by itself; a drag across it spins it the drag's way, faster
    struct Case {
        const char* script;
        int direction;
    };
    const Case cases[] = {{"2.5 drag 560 330 760 330 0.5\n", -1}, {"2.5 drag 760 330 560 330 0.5\n", 1}};
    for (const Case& c : cases) {
        const RunResult r = RunScript("--seconds 3.5", c.script);
        ASSERT_EQ(r.code, 0) << c.script << r.output;
        const auto released = Events(trace, "menu_model_released");
        ASSERT_EQ(released.size(), 1u) << c.script;
        EXPECT_EQ(released[0]["direction"], c.direction) << c.script;
        EXPECT_GT(released[0]["turn"].get<double>(), 1.0) << c.script << "the idle turn is 0.5 degrees a frame";
        EXPECT_NEAR(released[0]["t"].get<double>(), 3, 0.02) << "lifted when the drag's time is up";
    }
}

TEST_F(AppFingersKeys, EscapeKeyPausesAndResumes) {
    const RunResult r =
        RunScript("--scene Boss_1_Phase_1 --seconds 9", "0.5r click Play\n5 key Escape\n8r key Escape\n");
    ASSERT_EQ(r.code, 0) << r.output;
    const auto paused = Events(trace, "paused"), unpaused = Events(trace, "unpaused");
    ASSERT_EQ(paused.size(), 1u);
    ASSERT_EQ(unpaused.size(), 1u);
    EXPECT_NEAR(paused[0]["t"].get<double>(), 5, 0.05);
    EXPECT_NEAR(unpaused[0]["t"].get<double>(), 5, 0.05) << "game time stands still while paused";
}

TEST_F(AppFingersKeys, TapOnTheTitleButtonLandsAndATapOnNothingFails) {
    // the title panel's start button is at about (640, 586), once the panel has faded in
    RunResult r = RunScript("--seconds 4", "2.5 tap 640 586\n");
    ASSERT_EQ(r.code, 0) << r.output;
    bool closed = false;
    for (const auto& e : Events(trace, "menu_panel")) closed |= e["panel"] == "title" && e["shown"] == false;
    EXPECT_TRUE(closed) << "the tap pressed the title's start button (the panel closes a second later)";

    struct Case {
        const char* script;
        const char* error; // after "ringfire: <script>:"
    };
    const Case cases[] = {
        {"2.5 tap 60 690\n", "1: tap 60 690: nothing there to press"},
        {"# an empty corner\n2.5 hold 1250 20 0.5\n", "2: hold 1250 20: nothing there to press"},
        {"1 tap 640 586\n", "1: tap 640 586: nothing there to press"}, // the title is still fading in
        {"1 key Jump\n", "1: no key named 'Jump'"},
    };
    for (const Case& c : cases) {
        r = RunScript("--seconds 3", c.script);
        EXPECT_EQ(r.code, 1) << c.script << r.output;
        const std::string want = "ringfire: " + ScriptPath() + ":" + c.error;
        EXPECT_NE(r.output.find(want), std::string::npos) << "want: " << want << "\ngot: " << r.output;
    }
}

} // namespace
} // namespace rf::apptest

namespace rf::apptest {
namespace {

// A windowed session draws its own seed (every session its own tips and patterns) and says which,
// so it can be played again; a seed asked for, or a headless run, keeps to what it was given.
TEST_F(AppFingersKeys, AWindowDrawsItsSeedAndTracesIt) {
    auto run = [&](const std::string& args) {
        const auto file = dir / "w.jsonl";
        const RunResult r =
            RunGame("--data-dir " + (dir / "user").string() + " --seconds 0.5 " + args + " --trace " + file.string());
        EXPECT_EQ(r.code, 0) << r.output;
        const auto seeds = Events(ReadTrace(file), "session_seed");
        return std::pair{r.output, seeds};
    };
    const auto [out1, drawn1] = run("");
    const auto [out2, drawn2] = run("");
    ASSERT_EQ(drawn1.size(), 1u) << out1;
    ASSERT_EQ(drawn2.size(), 1u) << out2;
    const auto seed = uint64_t(drawn1[0]["seed"].get<double>());
    EXPECT_NE(out1.find("--seed " + std::to_string(seed)), std::string::npos) << "the log says how to replay it";
    EXPECT_NE(drawn1[0]["seed"], drawn2[0]["seed"]) << "two sessions, two seeds";
    EXPECT_TRUE(run("--seed 5").second.empty()) << "a seed asked for is kept";
    EXPECT_TRUE(run("--headless").second.empty()) << "headless runs keep seed 1";
}

} // namespace
} // namespace rf::apptest
