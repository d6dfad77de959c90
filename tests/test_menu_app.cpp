// The game binary from the player's side: it starts on the menu's title panel, and a whole loop
// (title, the whole tutorial played through, the first boss's three phases, its result panel) comes back to the menu on
// the second boss's page with that boss unlocked in the save.
#include "platform/save_storage.hpp"
#include "state/CustomData.hpp"

#include "app_runner.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace rf::apptest;

// Adds nothing to AppTest. TEST_F takes the suite name from the fixture class, so the empty
// subclass lets these tests be listed and filtered as MenuApp.
class MenuApp : public AppTest {};

TEST_F(MenuApp, StartsOnTheMenusTitlePanelWithoutArguments) {
    const fs::path trace = dir / "t.jsonl";
    RunResult r = RunGame(Common() + " --seconds 1 --trace " + trace.string());
    // A failed run stops here and prints the game's own output, before a missing or partial trace
    // can cause misleading failures below.
    ASSERT_EQ(r.code, 0) << r.output;
    auto t = ReadTrace(trace);
    auto activated = Events(t, "scene_activated");
    // Must be an ASSERT, since the lines below index element 0. Exactly one event also means that
    // no other scene was activated during the run.
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0]["name"], "MainMenu");
    EXPECT_EQ(activated[0]["index"], 0);
    auto opened = Events(t, "menu_opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0]["title"].get<bool>());
    EXPECT_EQ(opened[0]["page"], 0);
}

TEST_F(MenuApp, WholeLoopReturnsOnTheSecondBossWithItUnlocked) {
    const fs::path trace = dir / "t.jsonl";
    // The adjacent literals and RINGFIRE_TEST_DIR join at compile time, so each piece needs its
    // leading space to keep the options apart.
    RunResult r = RunGame(Common() +
                          " --seconds 170 --set Boss_1_Alpha_Behav.health=3"
                          " --set Boss_1_Alpha_Damage_Detector.ShieldDamage=false"
                          " --input " RINGFIRE_TEST_DIR "/data/menu/loop.txt --trace " +
                          trace.string());
    ASSERT_EQ(r.code, 0) << r.output;
    auto t = ReadTrace(trace);

    std::vector<std::string> scenes;
    for (auto& e : Events(t, "scene_activated")) scenes.push_back(e["name"]);
    const std::vector<std::string> expect = {"MainMenu",       "Tutorial",       "MainMenu", "Boss_1_Phase_1",
                                             "Boss_1_Phase_2", "Boss_1_Phase_3", "MainMenu"};
    ASSERT_EQ(scenes, expect) << "every scene switch of the loop, in order";

    auto opened = Events(t, "menu_opened");
    // One opening for each MainMenu entry in the scene list above; indices 0 to 2 are start, after
    // the tutorial and after the boss.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(opened[0]["title"].get<bool>());
    EXPECT_EQ(opened[0]["page"], 0) << "a first start opens on the tutorial";
    EXPECT_FALSE(opened[1]["title"].get<bool>());
    EXPECT_EQ(opened[1]["page"], 1) << "the tutorial opens the first boss";
    auto passed = Events(t, "tutorial_passed");
    EXPECT_EQ(passed.size(), 9u) << "the loop plays every drill of the tutorial";
    EXPECT_TRUE(Events(t, "tutorial_restart").empty()) << "and passes each at the first try";
    EXPECT_EQ(opened[2]["page"], 2) << "the beaten boss opens the next one";
    EXPECT_EQ(opened[2]["unlocked"], 2);

    auto results = Events(t, "result_panel");
    ASSERT_EQ(results.size(), 1u);
    // The bound follows the timing of loop.txt, so retiming the script means moving it too, within
    // the 170 seconds given to the run.
    EXPECT_LT(results[0]["t"].get<double>(), 156) << "the result panel comes up while the script waits to press next";
    auto scores = Events(t, "score_submitted");
    ASSERT_EQ(scores.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scores[size_t(i)]["phase"], i);

    // Read only after the game has exited, so this checks what reached the disk, not what the
    // trace reported.
    rf::SaveStorage::ReadResult save =
        rf::SaveStorage((dir / "user").string()).Read("ruzare-1", rf::CustomData::kVersion);
    ASSERT_EQ(save.status, rf::SaveStorage::ReadStatus::Ok) << save.problem;
    rf::CustomData record;
    std::string err;
    ASSERT_TRUE(rf::CustomData::Decode(save.payload, record, err)) << err;
    // Levels count bosses from 0 while menu pages have the tutorial at 0, so levels[1] is the
    // second boss, shown on page 2.
    ASSERT_GE(record.levels.size(), 2u);
    EXPECT_TRUE(record.levels[0].Completed);
    EXPECT_TRUE(record.levels[1].Unlocked);
    EXPECT_FALSE(record.levels[1].Completed);
    // The three phase scores of one playthrough end up as a single entry.
    ASSERT_EQ(record.scoresBoss1.size(), 1u);
}

} // namespace
