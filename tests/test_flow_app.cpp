// The game executable driven headless through its command line: traces, the stage flow end to
// end, determinism, and clear failures on bad input.
#include "app_runner.hpp"
#include "build_list.hpp"
#include "platform/data_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace rf::apptest;

// A game-data folder whose eleven scenes are all the stand-in phase (or, at index 0, a menu):
// the stage flow is tested apart from any boss's content.
fs::path MakeStandInGame(const fs::path& dir) {
    const fs::path data = dir / "game";
    fs::create_directories(data / "scenes");
    for (const char* sub : {"templates", "anim"})
        fs::copy(fs::path(RINGFIRE_DATA_DIR) / sub, data / sub, fs::copy_options::recursive);
    fs::copy_file(fs::path(RINGFIRE_DATA_DIR) / "physics.json", data / "physics.json");
    const std::vector<std::string>& names = rf::testdata::BuildNames();
    std::ofstream(data / "build.json") << json{{"scenes", names}}.dump();
    std::string error;
    const auto read = rf::ReadJsonFile(RINGFIRE_TEST_DIR "/data/app/standin_phase.json", error);
    if (!read) throw std::runtime_error(error);
    const json& phase = *read;
    for (size_t i = 0; i < names.size(); ++i) {
        json s = i == 0 ? json{{"objects", {{{"name", "Menu"}}}}} : phase;
        if (i >= 2)
            for (auto& o : s["objects"])
                if (o.value("name", "") == "GameManager") {
                    o["components"][0]["CurrentBoss"] = int(i - 2) / 3;
                    o["components"][0]["CurrentPhase"] = int(i - 2) % 3;
                }
        std::ofstream(data / "scenes" / (names[i] + ".json")) << s.dump(1);
    }
    return data;
}

class AppRun : public AppTest {};

TEST_F(AppRun, ShipSteersFiresAndTimerCounts) {
    const fs::path trace = dir / "t.jsonl";
    RunResult r = RunGame(
        Common() + " --scene Boss_1_Phase_1 --seconds 16 --input " RINGFIRE_TEST_DIR "/data/app/steer.txt --trace " +
        trace.string());
    ASSERT_EQ(r.code, 0) << r.output;
    auto t = ReadTrace(trace);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front()["event"], "scene_loaded");
    auto enabled = Events(t, "controls_enabled");
    ASSERT_EQ(enabled.size(), 1u);
    const double opening = enabled[0]["t"].get<double>();
    EXPECT_GT(opening, 0.5);
    EXPECT_LT(opening, 6.0) << "the script steers from 6 s";
    // --seconds counts real time: the game clock ends short of it by the time under the loading cover
    ASSERT_EQ(t.back()["event"], "exit");
    const double end = t.back()["t"].get<double>();
    EXPECT_GT(end, 14.0);

    // the ship heads for waypoints on both sides of its start
    auto wps = Events(t, "player_waypoint");
    std::set<int> visited;
    for (auto& w : wps) visited.insert(w["current"].get<int>());
    EXPECT_GE(visited.size(), 5u) << "the ship should travel round the ring";

    // no shot before the opening ends, then one every 0.2 s
    auto shots = Events(t, "bullet_fired");
    ASSERT_GE(shots.size(), size_t((end - opening) / 0.2) - 1);
    EXPECT_GE(shots.front()["t"].get<double>(), opening - 1e-6);
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_NEAR(shots[i]["t"].get<double>() - shots[i - 1]["t"].get<double>(), 0.2, 1.0 / 60 + 1e-6);

    // the timer counts once a second from the end of the opening
    auto ticks = Events(t, "timer");
    ASSERT_GE(ticks.size(), 8u);
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i]["score"], int(i) + 1);
        EXPECT_NEAR(ticks[i]["t"].get<double>(), ticks[0]["t"].get<double>() + double(i), 0.02);
    }
    EXPECT_NEAR(ticks[0]["t"].get<double>(), opening, 0.05);
}

TEST_F(AppRun, BeatenBossSubmitsItsScoreAndTheNextPhaseSwitchesIn) {
    const fs::path trace = dir / "t.jsonl";
    // The stand-in gives up 10.5 s after the start: counts at 3, 4, ..., 10 give 8.
    const fs::path game = MakeStandInGame(dir);
    RunResult r =
        RunGame(Common() + " --game-data " + game.string() +
                " --scene Boss_1_Phase_1 --seconds 20 --set StandInBoss.dieAfter=10.5 --trace " + trace.string());
    ASSERT_EQ(r.code, 0) << r.output;
    auto t = ReadTrace(trace);
    auto scores = Events(t, "score_submitted");
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0]["score"], 8);
    EXPECT_EQ(scores[0]["boss"], 0);
    EXPECT_EQ(scores[0]["phase"], 0);
    const double beaten = scores[0]["t"].get<double>();
    EXPECT_NEAR(beaten, 10.5, 0.05);

    // The stand-in starts the load 1.5 s after its death; the curtain closes 3.5 s later (no
    // stat-up choice in this scene) and the next phase comes 2 s after that.
    auto started = Events(t, "scene_load_started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["name"], "Boss_1_Phase_2");
    const double loadAt = started[0]["t"].get<double>();
    auto activated = Events(t, "scene_activated");
    ASSERT_EQ(activated.size(), 2u);
    EXPECT_EQ(activated[1]["name"], "Boss_1_Phase_2");
    EXPECT_EQ(activated[1]["index"], 3);
    EXPECT_NEAR(activated[1]["t"].get<double>() - loadAt, 3.5 + 2.0, 0.05);
    // nothing of the next scene ran before its switch: its first timer count is its own
    auto ticks = Events(t, "timer");
    for (auto& tk : ticks)
        if (tk["t"].get<double>() > activated[1]["t"].get<double>()) {
            EXPECT_EQ(tk["score"], 1);
            break;
        }
}

TEST_F(AppRun, LastPhaseResultPanelReturnsToTheMenuAndStoresThePage) {
    const fs::path trace = dir / "t.jsonl";
    const fs::path script = dir / "s.txt";
    std::ofstream(script) << "8 click NextBoss\n";
    const fs::path game = MakeStandInGame(dir);
    RunResult r = RunGame(Common() + " --game-data " + game.string() +
                          " --scene Boss_1_Phase_3 --seconds 14 --set StandInBoss.dieAfter=5 --input " +
                          script.string() + " --trace " + trace.string());
    ASSERT_EQ(r.code, 0) << r.output;
    auto t = ReadTrace(trace);
    std::vector<json> page;
    for (auto& p : Events(t, "pref_written"))
        if (p["key"] == "levelSelection") page.push_back(p);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.back()["value"], 2);
    auto activated = Events(t, "scene_activated");
    ASSERT_EQ(activated.size(), 2u);
    EXPECT_EQ(activated[1]["index"], 0);
    // next pressed at 8 s: the curtain 1 s later, the menu 2 s after that
    EXPECT_NEAR(activated[1]["t"].get<double>(), 8 + 1 + 2, 0.1);
}

TEST_F(AppRun, SameSeedAndInputGiveByteIdenticalTraces) {
    // the real first phase: the boss's attacks draw random numbers too
    // each run starts from a fresh player folder, as the first run of a new player does
    const std::string args = " --headless --scene Boss_1_Phase_1 --seconds 25 --seed 7 "
                             "--input " RINGFIRE_TEST_DIR "/data/app/steer.txt --trace ";
    for (const char* run : {"a", "b"})
        ASSERT_EQ(
            RunGame("--data-dir " + (dir / run).string() + args + (dir / (std::string(run) + ".jsonl")).string()).code,
            0);
    const std::string a = ReadAll(dir / "a.jsonl"), b = ReadAll(dir / "b.jsonl");
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, b);
}

struct BadCase {
    const char* name;
    const char* args;          // after the common arguments; {dir} is the test folder
    const char* expectInError; // the message must name the file or the thing that is wrong
    int code;
};

class AppBadInput : public AppRun, public ::testing::WithParamInterface<BadCase> {};

TEST_P(AppBadInput, EndsWithOneClearMessage) {
    const BadCase& c = GetParam();
    // a small game-data folder with a broken scene, built from the real one
    const fs::path data = dir / "data";
    fs::create_directories(data / "scenes");
    fs::copy(RINGFIRE_DATA_DIR "/templates", data / "templates", fs::copy_options::recursive);
    fs::copy(RINGFIRE_DATA_DIR "/anim", data / "anim", fs::copy_options::recursive);
    fs::copy_file(RINGFIRE_DATA_DIR "/physics.json", data / "physics.json");
    std::ofstream(data / "build.json")
        << R"({"scenes": ["Good", "UnknownClass", "UnknownField", "WrongKind", "BadRef", "BadOp", "NotJson"]})";
    std::ofstream(data / "scenes/Good.json") << R"({"objects": [{"name": "A"}]})";
    std::ofstream(data / "scenes/UnknownClass.json")
        << R"({"objects": [{"name": "Mover", "components": [{"type": "FlyingSaucer"}]}]})";
    std::ofstream(data / "scenes/UnknownField.json")
        << R"({"objects": [{"name": "GameManager", "components": [{"type": "_GameManager", "delayTiem": 3}]}]})";
    std::ofstream(data / "scenes/WrongKind.json")
        << R"({"objects": [{"name": "GameManager", "components": [{"type": "_GameManager", "delayTime": "three"}]}]})";
    std::ofstream(data / "scenes/BadRef.json")
        << R"({"objects": [{"name": "GameManager", "components": [{"type": "_GameManager", "UI_Manager": {"ref": "Nowhere"}}]}]})";
    std::ofstream(data / "scenes/BadOp.json")
        << R"({"objects": [{"name": "Flow", "components": [{"type": "_GameManager"}]},
        {"name": "Go", "components": [{"type": "Button", "onClick": [{"target": {"ref": "Flow"}, "component": "_GameManager", "op": "Explode"}]}]}]})";
    std::ofstream(data / "scenes/NotJson.json") << "{ this is not json";

    std::string args = c.args;
    for (size_t p; (p = args.find("{dir}")) != std::string::npos;) args.replace(p, 5, dir.string());
    for (size_t p; (p = args.find("{data}")) != std::string::npos;) args.replace(p, 6, data.string());
    const fs::path trace = dir / "t.jsonl";
    RunResult r = RunGame(Common() + " --seconds 2 --trace " + trace.string() + " " + args);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.expectInError), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Segmentation"), std::string::npos);
    // no partial run: the broken scene never became active
    for (auto& e : ReadTrace(trace)) EXPECT_NE(e["event"], "scene_activated") << e.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppBadInput,
    ::testing::Values(
        BadCase{"UnknownScene", "--scene Boss_9_Phase_9", "no scene named or numbered 'Boss_9_Phase_9'", 2},
        BadCase{"UnknownClass", "--game-data {data} --scene UnknownClass",
                "UnknownClass.json: Mover: unknown component class 'FlyingSaucer'", 1},
        BadCase{"UnknownField", "--game-data {data} --scene UnknownField",
                "UnknownField.json: GameManager: _GameManager has no field 'delayTiem'", 1},
        BadCase{"WrongKind", "--game-data {data} --scene WrongKind",
                "WrongKind.json: GameManager: field _GameManager.delayTime (int): expected an int, got a string", 1},
        BadCase{"BadReference", "--game-data {data} --scene BadRef",
                "BadRef.json: GameManager (_GameManager.UI_Manager): no object at path 'Nowhere'", 1},
        BadCase{"UnknownOperation", "--game-data {data} --scene BadOp", "BadOp.json", 1},
        BadCase{"NotJson", "--game-data {data} --scene NotJson", "NotJson.json: not valid JSON", 1},
        BadCase{"UnreadableScript", "--scene 2 --input {dir}/missing.txt", "missing.txt", 1},
        BadCase{"BadSetClass", "--scene 2 --set Nobody.health=3", "no class named 'Nobody'", 2},
        BadCase{"BadSetField", "--scene 2 --set StandInBoss.hp=3", "StandInBoss has no field 'hp'", 2},
        BadCase{"BadSetValue", "--scene 2 --set _GameManager.delayTime=lots", "_GameManager.delayTime", 1},
        BadCase{"BadNumber", "--scene 2 --fps fast", "--fps: 'fast' is not a number", 2},
        BadCase{"UnknownFlag", "--scene 2 --turbo", "unknown argument '--turbo'", 2},
        // every number on the command line: not a number, or out of the option's range
        BadCase{"SecondsNan", "--scene 2 --seconds nan", "--seconds: 'nan' is not a number", 2},
        BadCase{"SecondsInfinite", "--scene 2 --seconds 1e999", "--seconds: '1e999' is not a number", 2},
        BadCase{"MaxFramesNan", "--scene 2 --max-frames nan", "--max-frames: 'nan' is not a number", 2},
        BadCase{"MaxFramesHuge", "--scene 2 --max-frames 1e30", "--max-frames must be a whole number", 2},
        BadCase{"MaxFramesFraction", "--scene 2 --max-frames 2.5", "--max-frames must be a whole number", 2},
        BadCase{"FpsNan", "--scene 2 --fps nan", "--fps: 'nan' is not a number", 2},
        BadCase{"FpsHuge", "--scene 2 --fps 1e300", "--fps must be a whole number", 2},
        BadCase{"SeedHuge", "--scene 2 --seed 1e30", "--seed must be a whole number", 2},
        BadCase{"SeedInfinite", "--scene 2 --seed inf", "--seed: 'inf' is not a number", 2},
        BadCase{"WidthHuge", "--scene 2 --width 1e10", "--width must be a whole number", 2},
        BadCase{"HeightFraction", "--scene 2 --height 480.5", "--height must be a whole number", 2},
        BadCase{"SceneNumberHuge", "--scene 1e30", "no scene named or numbered '1e30'", 2},
        BadCase{"SceneNumberFraction", "--scene 1.5", "no scene named or numbered '1.5'", 2},
        BadCase{"AtNan", "--scene 2 --screenshot {dir}/a.png --at nan", "--at: 'nan' is not a number", 2},
        // paths: a folder as the script, an empty folder name for the player's data
        BadCase{"ScriptIsAFolder", "--scene 2 --input {dir}", "not a regular file", 1},
        BadCase{"EmptyDataDir", "--scene 2 --data-dir ''", "--data-dir needs a value, not an empty one", 2},
        BadCase{"EmptyTrace", "--scene 2 --trace ''", "--trace needs a value, not an empty one", 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AppRun, ASetThatMeetsNoObjectIsNamedOnceAtTheEnd) {
    RunResult r = RunGame(
        Common() + " --scene 2 --seconds 1 --set _GameManager.delayTime=3 --set Nowhere/_GameManager.delayTime=4");
    EXPECT_EQ(r.code, 0) << r.output;
    const std::string warning = "--set Nowhere/_GameManager.delayTime=4: matched no object";
    const size_t at = r.output.find(warning);
    EXPECT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(warning, at + 1), std::string::npos) << "once: " << r.output;
    EXPECT_EQ(r.output.find("--set _GameManager.delayTime=3"), std::string::npos) << r.output;
}

TEST_F(AppRun, BadScriptLineNamesFileAndLine) {
    const fs::path script = dir / "bad.txt";
    std::ofstream(script) << "1 press Fire1\n2 jump Fire1\n";
    RunResult r = RunGame(Common() + " --scene 2 --seconds 1 --input " + script.string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("bad.txt:2"), std::string::npos) << r.output;
}

TEST_F(AppRun, EveryBuildListSceneBuilds) {
    RunResult r = RunGame("--check-data");
    EXPECT_EQ(r.code, 0) << r.output;
}

} // namespace
