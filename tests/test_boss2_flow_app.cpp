// Boss 2 end to end, headless: from its first phase through the tunnels and the stat-up choices to
// the result panel and back to the menu, which opens on the third boss's page. The boss's health
// is lowered on the command line so that the ship's shots win each phase before its attacks begin.
#include "app_runner.hpp"
#include "test_boss1_fixture.hpp"

// A namespace of its own keeps these helpers apart from the other boss tests' in a unity batch.
namespace rf::boss1test::boss2flow {
namespace {

class Boss2EndToEnd : public rf::apptest::AppTest {};

TEST_F(Boss2EndToEnd, ThreePhasesToTheResultPanelAndTheThirdBossPage) {
    // the loading cover of the first phase lifted, then the result panel's button as soon as it takes the click
    const std::string script = "0.5r click Play\n1 waitclick NextBoss\n";
    const rf::apptest::RunResult run =
        RunScript("--seed 5 --scene Boss_2_Phase_1 --seconds 120 --set Boss_2_Stats.health=22", script);
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_TRUE(rf::apptest::Events(trace, "player_dead").empty()) << "the ship died";

    // each phase handed in its score, boss 1, phases 0 to 2, and the scenes came in order
    const auto scores = rf::apptest::Events(trace, "score_submitted");
    ASSERT_EQ(scores.size(), 3u) << run.output;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scores[size_t(i)]["boss"], 1);
        EXPECT_EQ(scores[size_t(i)]["phase"], i);
        EXPECT_GT(scores[size_t(i)]["score"].get<int>(), 0);
    }
    std::vector<int> order;
    for (const Json& e : rf::apptest::Events(trace, "scene_activated")) order.push_back(e["index"]);
    EXPECT_EQ(order, (std::vector<int>{5, 6, 7, 0}));
    ASSERT_EQ(rf::apptest::Events(trace, "result_panel").size(), 1u);

    // the menu opens on the third boss's page
    int page = -1;
    for (const Json& p : rf::apptest::Events(trace, "pref_written"))
        if (p["key"] == "levelSelection") page = int(p["value"].get<double>());
    EXPECT_EQ(page, 3);
    const auto opened = rf::apptest::Events(trace, "menu_opened");
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back()["page"], 3);

    // the save holds the three times, boss index 1 completed and index 2 unlocked
    const CustomData d = rf::apptest::ReadSave(dir / "user");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.scorePhase[size_t(i)], scores[size_t(i)]["score"].get<int>());
    ASSERT_GE(d.levels.size(), 3u);
    EXPECT_TRUE(d.levels[1].Completed);
    EXPECT_TRUE(d.levels[2].Unlocked);
    ASSERT_EQ(d.scoresBoss2.size(), 1u);
    EXPECT_EQ(d.scoresBoss2[0].ScoreCur, d.scorePhase);
}

} // namespace
} // namespace rf::boss1test::boss2flow
