// The game executable's run length and scripted clicks: --seconds counts real time (a run under the
// loading cover or a pause still ends), and a click that finds nothing ends the run with one message
// naming the script's line, while waitclick waits for its button to come up.
#include "app_runner.hpp"

#include <cstdlib>
#include <fstream>

namespace rf::apptest {
namespace {

class AppScript : public AppTest {};

TEST_F(AppScript, SecondsCountRealTimeUnderTheLoadingCover) {
    // the first phase opens behind its cover at time scale 0.001 and nobody lifts it
    const RunResult r = RunScript("--scene Boss_1_Phase_1 --seconds 2 --fps 50", "");
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_FALSE(trace.empty());
    const auto& exit = trace.back();
    ASSERT_EQ(exit["event"], "exit");
    EXPECT_EQ(exit["frame"], 100) << "2 s of 1/50 s frames";
    EXPECT_LT(exit["t"].get<double>(), 0.01) << "the game clock hardly moved";
}

// Every boss scene loads the save; what it found is for the developer, shown at debug only, by
// the option or the environment. A level nobody knows is refused.
TEST_F(AppScript, TheLogShowsInfoAndUpUnlessAskedForMore) {
    const std::string run = "--scene Boss_1_Phase_1 --seconds 0.1";
    ASSERT_EQ(RunScript(run, "").code, 0); // writes the first save: the runs below load it
    RunResult r = RunScript(run, "");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("ships list"), std::string::npos) << r.output;
    r = RunScript(run + " --log-level debug", "");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("ringfire: debug: save: ruzare-1 loaded with its ships list"), std::string::npos)
        << r.output;
    ::setenv("RINGFIRE_LOG_LEVEL", "debug", 1);
    r = RunScript(run, "");
    const RunResult overridden = RunScript(run + " --log-level info", "");
    ::setenv("RINGFIRE_LOG_LEVEL", "chatty", 1);
    const RunResult badEnv = RunScript(run, "");
    ::unsetenv("RINGFIRE_LOG_LEVEL");
    EXPECT_NE(r.output.find("debug: save:"), std::string::npos) << r.output;
    EXPECT_EQ(overridden.output.find("debug:"), std::string::npos) << "the option wins over the environment";
    EXPECT_EQ(badEnv.code, 0);
    EXPECT_NE(badEnv.output.find("RINGFIRE_LOG_LEVEL 'chatty'"), std::string::npos) << badEnv.output;
    r = RunScript(run + " --log-level chatty", "");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("--log-level must be error, warning, info or debug"), std::string::npos) << r.output;
}

TEST_F(AppScript, ClickThatFindsNothingFailsNamingTheLine) {
    struct Case {
        const char* script;
        const char* error; // the whole message after "ringfire: <script>:"
    };
    const Case cases[] = {
        {"# a comment first\n1 click NoSuchButton\n", "2: click NoSuchButton: no active object named 'NoSuchButton'"},
        {"1 click MenuRig\n", "1: click MenuRig: 'MenuRig' is neither a button nor a tap image"},
        // the level selection's play button is not up under the title panel
        {"0.5 click PlayBut\n", "1: click PlayBut: "},
        {"0 waitclick NoSuchButton 1.5\n", "1: waitclick NoSuchButton: no click landed within 1.5 s: no active object"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunScript("--seconds 4", c.script);
        EXPECT_EQ(r.code, 1) << c.script << r.output;
        const std::string want = "ringfire: " + ScriptPath() + ":" + c.error;
        EXPECT_NE(r.output.find(want), std::string::npos) << "want: " << want << "\ngot: " << r.output;
        EXPECT_EQ(r.output.find("click:"), std::string::npos) << "one message, not the log's as well\n" << r.output;
        ASSERT_FALSE(trace.empty());
        EXPECT_NE(trace.back()["event"], "exit") << "the run stops where the script went wrong";
    }
    // a waitclick gives up when its time is up, not before
    const RunResult early = RunScript("--seconds 1.4", "0 waitclick NoSuchButton 1.5\n");
    EXPECT_EQ(early.code, 0) << early.output;
}

TEST_F(AppScript, WaitClickLandsOnceItsButtonComesUp) {
    // the title's button, then the play button of the level selection as soon as it takes clicks
    const RunResult r = RunScript("--seconds 8", "0 waitclick EnableFirstLaunchPanel\n0 waitclick PlayBut 5\n");
    ASSERT_EQ(r.code, 0) << r.output;
    const auto inputs = Events(trace, "input");
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0]["name"], "EnableFirstLaunchPanel");
    EXPECT_EQ(inputs[0]["verb"], "waitclick");
    EXPECT_LT(inputs[0]["t"].get<double>(), 0.1);
    EXPECT_EQ(inputs[1]["name"], "PlayBut");
    const double played = inputs[1]["t"].get<double>();
    EXPECT_GT(played, inputs[0]["t"].get<double>()) << "the play button takes no click under the title";
    const auto play = Events(trace, "menu_play");
    ASSERT_EQ(play.size(), 1u);
    EXPECT_NEAR(play[0]["t"].get<double>(), played, 1e-6) << "the click lands in the frame it is traced";
}

} // namespace
} // namespace rf::apptest
