// The tutorial from the player's side, the executable run on scripted input: played through at the
// first try, played with a failure in every drill that can catch the ship, and left half-way.
#include "app_runner.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rf::apptest {
namespace {

using nlohmann::json;

// The helpers all read the trace that the latest Play stored, so a test calls Play first and then
// asks about events.
class TutorialApp : public AppTest {
protected:
    // Runs the game to its end and only then reads the trace. The exit code is handed back
    // unchecked, so each test asserts it before trusting the events.
    RunResult Play(const std::string& script, const std::string& args) {
        const auto file = dir / "t.jsonl";
        // RINGFIRE_TEST_DIR has to be a string literal: it is joined to its neighbours at compile
        // time, with no operator between them.
        RunResult r = RunGame(Common() + " " + args + " --input " RINGFIRE_TEST_DIR "/data/tutorial/" + script +
                              " --trace " + file.string());
        trace = ReadTrace(file);
        return r;
    }
    // Keeps trace order and repeats, so comparing the result with a list checks which stages, in
    // what order and how often in one go.
    std::vector<int> Stages(const char* event) const {
        std::vector<int> out;
        for (auto& e : Events(trace, event)) out.push_back(e["stage"].get<int>());
        return out;
    }
    size_t Count(const char* event) const { return Events(trace, event).size(); }
    // the last "levelSelection" the run stored; -1 when none
    int LevelSelection() const {
        // Every match overwrites the value, so the last write wins. Zero is a real page number,
        // which is why "none" needs a negative value.
        int v = -1;
        for (auto& p : Events(trace, "pref_written"))
            if (p["key"] == "levelSelection") v = int(p["value"].get<double>());
        return v;
    }
    std::vector<std::string> Scenes() const {
        std::vector<std::string> s;
        for (auto& e : Events(trace, "scene_activated")) s.push_back(e["name"]);
        return s;
    }
};

const std::vector<int> kDrills = {2, 4, 6, 8, 10, 13, 15, 19, 21};

TEST_F(TutorialApp, PlayedThroughItEndsOnTheMenuWithTheFirstBossOpen) {
    RunResult r = Play("full.txt", "--scene Tutorial --seconds 66");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Stages("tutorial_passed"), kDrills) << "every drill, in order, once";
    EXPECT_EQ(Count("tutorial_restart"), 0u);
    std::vector<int> opened = Stages("tutorial_stage");
    // Stops the test on a wrong count, since the loop below indexes 0 to 22 without a check of its
    // own.
    ASSERT_EQ(opened.size(), 23u);
    for (int i = 0; i < 23; ++i) EXPECT_EQ(opened[size_t(i)], i);

    EXPECT_EQ(Count("tutorial_dash_through"), 3u) << "three dashes through \"LaserDash\"";
    EXPECT_EQ(Count("tutorial_block"), 2u) << "two blocks of \"LaserShield\"";
    // The number is the stage the counter happened in: one in stage 13, three in stage 15.
    EXPECT_EQ(Stages("tutorial_counter"), (std::vector<int>{13, 15, 15, 15}))
        << "the demonstration, then three returns";
    EXPECT_EQ(Stages("tutorial_shield_broken"), std::vector<int>{21});
    auto health = Events(trace, "boss_health");
    // An assertion rather than an expectation, because back() on an empty list is undefined.
    ASSERT_EQ(health.size(), 20u) << "twenty shots empty the bar";
    EXPECT_NEAR(health.back()["value"].get<double>(), 0, 1e-6);

    // the slow motion of the catch lesson lasts until the shield goes up
    auto scales = Events(trace, "time_scale");
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_NEAR(scales[0]["value"].get<double>(), 0.001, 1e-6);
    EXPECT_EQ(scales[1]["value"], 1.0);

    // the fade, then the menu on the first boss's page, which is reachable
    auto fade = Events(trace, "tutorial_fade");
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_EQ(Scenes(), (std::vector<std::string>{"Tutorial", "MainMenu"}));
    auto menu = Events(trace, "menu_opened");
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0]["page"], 1);
    EXPECT_EQ(menu[0]["unlocked"], 1);
    // The gap between two trace times, accepted from 0.95 to 1.05 s.
    EXPECT_NEAR(menu[0]["t"].get<double>() - fade[0]["t"].get<double>(), 1.0, 0.05) << "a 1 s fade";
    EXPECT_EQ(LevelSelection(), 1);
}

TEST_F(TutorialApp, CaughtInEachDrillItStartsTheStageAgainAndTheRetryPasses) {
    // This run is 16 s longer than the clean one; the four restarts checked below take about 8 s
    // of that.
    RunResult r = Play("retry.txt", "--scene Tutorial --seconds 82");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Stages("tutorial_restart"), (std::vector<int>{6, 10, 15, 21}));
    std::vector<std::string> by;
    for (auto& e : Events(trace, "tutorial_caught")) by.push_back(e["by"]);
    // Reads side by side with the restart list above: stage 6, 10, 15, 21.
    EXPECT_EQ(by, (std::vector<std::string>{"LaserDash", "LaserShield", "TutorThrow", "TutorThrow"}));
    EXPECT_EQ(Stages("tutorial_passed"), kDrills) << "each failed drill passes on its retry";
    EXPECT_EQ(Count("player_hit"), 0u) << "being caught is never damage";

    // each restart opens the same stage again 2 s later (1 s closing, 1 s opening), ship put back
    auto restarts = Events(trace, "tutorial_restart");
    auto opened = Events(trace, "tutorial_stage");
    for (auto& rs : restarts) {
        const double t = rs["t"].get<double>();
        const json* again = nullptr;
        // Takes the first opening strictly later than the restart. This relies on the trace being
        // in time order, and the pointer stays valid because the list is a local that is not
        // changed.
        for (auto& o : opened)
            if (o["t"].get<double>() > t) {
                again = &o;
                break;
            }
        ASSERT_NE(again, nullptr);
        EXPECT_EQ((*again)["stage"], rs["stage"]);
        EXPECT_NEAR((*again)["t"].get<double>() - t, 2.0, 0.02);
    }
    // stage 6 puts the ship back at x = -1: the first dash of the retry starts from there
    const auto dashes = Events(trace, "dash");
    // The same search for dashes, starting from the first restart, which is the one of stage 6.
    const json* retryDash = nullptr;
    for (auto& d : dashes)
        if (d["t"].get<double>() > restarts[0]["t"].get<double>()) {
            retryDash = &d;
            break;
        }
    ASSERT_NE(retryDash, nullptr);
    EXPECT_NEAR((*retryDash)["x"].get<double>(), -1, 0.05);

    auto menu = Events(trace, "menu_opened");
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0]["page"], 1);
    EXPECT_EQ(LevelSelection(), 1);
}

TEST_F(TutorialApp, LeftHalfWayTheMenuKeepsItsOwnPage) {
    // No scene is named here, so the run begins on the menu and the script enters the tutorial
    // from there.
    RunResult r = Play("leave.txt", "--seconds 12");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Scenes(), (std::vector<std::string>{"MainMenu", "Tutorial", "MainMenu"}));
    EXPECT_EQ(Count("paused"), 1u);
    EXPECT_EQ(Count("tutorial_fade"), 0u);
    auto menu = Events(trace, "menu_opened");
    // Two openings are needed: index 1 is the menu reached after leaving the tutorial.
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[1]["page"], 0) << "not finished: the tutorial's page, the bosses still closed";
    EXPECT_EQ(menu[1]["unlocked"], 0);
    // Checks every write, not just the last as LevelSelection does. A run that stores nothing also
    // passes; only a value other than 0 fails.
    for (auto& p : Events(trace, "pref_written")) {
        if (p["key"] == "levelSelection") {
            EXPECT_EQ(p["value"], 0.0);
        }
    }
    auto scales = Events(trace, "time_scale");
    // Demands that the time scale changed at least once, so the final 1.0 is a real return to full
    // speed.
    ASSERT_FALSE(scales.empty());
    EXPECT_EQ(scales.back()["value"], 1.0) << "the menu runs at full speed";
}

} // namespace
} // namespace rf::apptest
