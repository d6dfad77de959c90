// Boss 1 end to end, headless: from the first phase through the tunnels and the stat-up choices
// to the result panel and back to the menu, driven by an input script. The bosses' health is
// lowered on the command line so that the ship's shots and one returned throw win each phase;
// the script's shield presses are timed from the throws of an earlier run with the same seed
// (a run replays exactly up to the first input that differs).
#include "app_runner.hpp"
#include "state/SaveDataScript.hpp"
#include "test_boss1_fixture.hpp"

#include <filesystem>
#include <sstream>

namespace rf::boss1test {
namespace {

namespace fs = std::filesystem;

struct GameRun {
    int code = -1;
    std::string output;
    std::vector<Json> trace;
};

std::vector<Json> Of(const std::vector<Json>& trace, const std::string& name) {
    return rf::apptest::Events(trace, name);
}

// The active scene's name at each point of the trace.
std::string SceneAt(const std::vector<Json>& trace, double t) {
    std::string scene;
    for (const Json& e : trace)
        if (e["event"] == "scene_activated" && e["t"].get<double>() <= t + 1e-9) scene = e["name"];
    return scene;
}

class Boss1EndToEnd : public rf::apptest::AppTest {};

TEST_F(Boss1EndToEnd, ThreePhasesToTheResultPanelAndBackToTheMenu) {
    // the result panel's button, pressed as soon as the panel is up and takes the click
    const std::string clicks = "1 waitclick NextBoss\n";
    std::vector<double> shields; // shield presses, game time
    GameRun r;
    for (int attempt = 0; attempt < 6; ++attempt) {
        std::ostringstream script;
        script << "0.5r click Play\n"; // lift the loading cover (game time hardly moves under it)
        for (double t : shields) script << t << " press Fire3\n" << t + 0.1 << " release Fire3\n";
        script << clicks;
        fs::remove_all(dir / "user");
        // --seconds is real time: the run ends even behind the lose panel, where the game all but stops
        const rf::apptest::RunResult run =
            RunScript("--seed 3 --scene Boss_1_Phase_1 --seconds 150 --set Boss_1_Alpha_Behav.health=25", script.str());
        r = {run.code, run.output, trace};
        ASSERT_EQ(r.code, 0) << r.output;
        // the first throw of a shielded phase that hit the ship gets a press just before it lands
        bool added = false;
        for (const Json& hit : Of(r.trace, "player_hit")) {
            if (hit["tag"] != "Bullet_Boss_Special_1") continue;
            const double landed = hit["t"].get<double>();
            if (SceneAt(r.trace, landed) != "Boss_1_Phase_2") continue;
            shields.push_back(std::round((landed - 0.1) * 60) / 60);
            added = true;
            break;
        }
        if (!added) break;
    }
    const auto dead = Of(r.trace, "player_dead");
    ASSERT_TRUE(dead.empty()) << "the ship died in "
                              << SceneAt(r.trace, dead.empty() ? 0.0 : dead[0]["t"].get<double>());

    // each phase submitted its score, boss 0, phases 0 to 2, and the scenes came in order
    const auto scores = Of(r.trace, "score_submitted");
    ASSERT_EQ(scores.size(), 3u) << r.output;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scores[size_t(i)]["boss"], 0);
        EXPECT_EQ(scores[size_t(i)]["phase"], i);
    }
    std::vector<int> order;
    for (const Json& e : Of(r.trace, "scene_activated")) order.push_back(e["index"]);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 0}));
    EXPECT_FALSE(Of(r.trace, "boss_shield_broken").empty()) << "a returned throw broke a shield in phase 2";
    // the tunnel came after each of the first two phases
    int entrances = 0;
    for (const Json& e : Of(r.trace, "road_recycled")) entrances += e["tunnel"] == "entrance";
    EXPECT_EQ(entrances, 2);

    // the slow-motion finish is over before the result panel opens
    const auto finish = Of(r.trace, "boss_level_finish");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0]["timeScale"], 1.0);
    EXPECT_EQ(finish[0]["pitch"], 1.0);
    int page = -1;
    for (const Json& p : Of(r.trace, "pref_written"))
        if (p["key"] == "levelSelection") page = int(p["value"].get<double>());
    EXPECT_EQ(page, 2);

    // the save file holds the three times, boss 0 completed and boss 1 unlocked
    const CustomData d = apptest::ReadSave(dir / "user");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.scorePhase[size_t(i)], scores[size_t(i)]["score"].get<int>());
    ASSERT_GE(d.levels.size(), 2u);
    EXPECT_TRUE(d.levels[0].Completed);
    EXPECT_TRUE(d.levels[1].Unlocked);
    ASSERT_EQ(d.scoresBoss1.size(), 1u);
    EXPECT_EQ(d.scoresBoss1[0].ScoreCur, d.scorePhase);
}

} // namespace
} // namespace rf::boss1test
