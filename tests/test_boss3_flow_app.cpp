// Boss 3 end to end, headless: from the first phase through the tunnels and the stat-up choices to
// the result panel and back to the menu. The boss's health is lowered on the command line so that
// one of the ship's shots ends each phase; the ship circles the ring without pause, so its shots
// sweep the boss's hull at the top of the ring whatever the drones do.
#include "app_runner.hpp"
#include "state/SaveDataScript.hpp"
#include "test_boss3_fixture.hpp"

#include <filesystem>

namespace rf::boss3test {
namespace {

namespace fs = std::filesystem;

std::vector<Json> Of(const std::vector<Json>& trace, const std::string& name) {
    return rf::apptest::Events(trace, name);
}

class Boss3EndToEnd : public rf::apptest::AppTest {};

TEST_F(Boss3EndToEnd, ThreePhasesToTheResultPanelAndBackToTheMenu) {
    const std::string script = "0.5r click Play\n" // the loading cover of the first phase
                               "4 axis Horizontal 1\n"
                               "1 waitclick NextBoss\n";
    const rf::apptest::RunResult run =
        RunScript("--seed 3 --scene Boss_3_Phase_1 --seconds 120 --set Boss_3_Stats.health=2", script);
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_TRUE(Of(trace, "player_dead").empty());

    const auto scores = Of(trace, "score_submitted");
    ASSERT_EQ(scores.size(), 3u) << run.output;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scores[size_t(i)]["boss"], 2);
        EXPECT_EQ(scores[size_t(i)]["phase"], i);
    }
    std::vector<int> order;
    for (const Json& e : Of(trace, "scene_activated")) order.push_back(e["index"]);
    EXPECT_EQ(order, (std::vector<int>{8, 9, 10, 0}));
    // phases 2 and 3 sent their ground drones out before they fell
    EXPECT_EQ(Of(trace, "boss3_drones_out").size(), 2u);
    EXPECT_EQ(Of(trace, "result_panel").size(), 1u);
    int page = -1;
    for (const Json& p : Of(trace, "pref_written"))
        if (p["key"] == "levelSelection") page = int(p["value"].get<double>());
    EXPECT_EQ(page, 3) << "the menu opens on the third boss's page again";

    // the save holds the three times and boss index 2 completed
    const CustomData d = apptest::ReadSave(dir / "user");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.scorePhase[size_t(i)], scores[size_t(i)]["score"].get<int>());
    ASSERT_GE(d.levels.size(), 3u);
    EXPECT_TRUE(d.levels[2].Completed);
    ASSERT_EQ(d.scoresBoss3.size(), 1u) << "the third boss keeps its finished run";
    EXPECT_EQ(d.scoresBoss3[0].ScoreCur, d.scorePhase);
}

} // namespace
} // namespace rf::boss3test
