// The autopilot plays the whole game headless from a first start: the title, the tutorial, the
// three bosses and back to the menu, with nothing lowered by --set.
#include "app_runner.hpp"

#include <chrono>
#include <cstdio>
#include <set>
#include <utility>

namespace rf::apptest {
namespace {

namespace fs = std::filesystem;

class AutopilotApp : public AppTest {
protected:
    // One whole game from an empty data folder; its trace and save are left in `sub`.
    RunResult PlayWholeGame(const std::string& sub, double& wallSeconds) {
        const fs::path user = dir / sub;
        const auto start = std::chrono::steady_clock::now();
        RunResult r = RunGame("--headless --data-dir " + user.string() +
                              " --seed 7 --autopilot --seconds 3000 --log-level error --trace " +
                              (dir / (sub + ".jsonl")).string());
        wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return r;
    }
};

TEST_F(AutopilotApp, BeatsTheTutorialAndEveryPhaseAndComesBackToTheMenu) {
#ifdef RINGFIRE_SANITIZED
    // about a minute a game under the sanitizers, twice: the plain build plays it in seconds
    GTEST_SKIP() << "the whole game is played by the plain build's run of this suite";
#endif
    double wall = 0;
    const RunResult r = PlayWholeGame("a", wall);
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string text = ReadAll(dir / "a.jsonl");
    const auto t = ReadTrace(dir / "a.jsonl");
    ASSERT_FALSE(t.empty());
    const uint64_t frames = t.back()["frame"].get<uint64_t>();
    std::printf("whole game by the autopilot: %llu frames (%.0f s of play) in %.2f s of wall time\n",
                static_cast<unsigned long long>(frames), t.back()["t"].get<double>(), wall);

    // the scenes in order, between visits to the menu: the tutorial, then each boss (a lost phase
    // plays the boss again from its first phase, so a boss's visit may hold its phases more than once)
    std::vector<std::vector<std::string>> visits(1);
    for (auto& e : Events(t, "scene_activated")) {
        if (e["name"] == "MainMenu") visits.emplace_back();
        else visits.back().push_back(e["name"]);
    }
    ASSERT_EQ(visits.size(), 6u) << "the menu at the start, after the tutorial, after each boss";
    EXPECT_TRUE(visits[0].empty());
    EXPECT_EQ(visits[1], std::vector<std::string>{"Tutorial"});
    for (int boss = 1; boss <= 3; ++boss) {
        const std::string prefix = "Boss_" + std::to_string(boss) + "_Phase_";
        ASSERT_FALSE(visits[size_t(boss) + 1].empty());
        for (const std::string& s : visits[size_t(boss) + 1]) EXPECT_EQ(s.rfind(prefix, 0), 0u) << s;
        EXPECT_EQ(visits[size_t(boss) + 1].back(), prefix + "3") << "the visit ends on the last phase, won";
    }
    EXPECT_TRUE(visits[5].empty()) << "the run ends on the menu";
    EXPECT_EQ(t.back()["event"], "exit");

    std::set<int> drills;
    for (auto& e : Events(t, "tutorial_passed")) drills.insert(e["stage"].get<int>());
    EXPECT_EQ(drills, (std::set<int>{2, 4, 6, 8, 10, 13, 15, 19, 21})) << "every drill of the tutorial";

    std::set<std::pair<int, int>> won;
    for (auto& e : Events(t, "score_submitted")) {
        won.insert({e["boss"].get<int>(), e["phase"].get<int>()});
        EXPECT_GE(e["score"].get<int>(), 30) << "boss " << e["boss"] << " phase " << e["phase"] << " fell too fast";
    }
    EXPECT_EQ(won.size(), 9u) << "every phase of the three bosses";

    const CustomData save = ReadSave(dir / "a");
    int completed = 0;
    for (const Level& l : save.levels) completed += l.Completed ? 1 : 0;
    EXPECT_EQ(completed, 3) << "the save holds the three bosses completed";
    EXPECT_EQ(save.scoresBoss1.size(), 1u);
    EXPECT_EQ(save.scoresBoss2.size(), 1u);
    EXPECT_EQ(save.scoresBoss3.size(), 1u);
    for (const auto* runs : {&save.scoresBoss1, &save.scoresBoss2, &save.scoresBoss3})
        if (!runs->empty()) {
            for (int s : runs->front().ScoreCur) EXPECT_GE(s, 30) << "a finished run holds its three phase times";
        }

    // the same seed plays the same game
    double wall2 = 0;
    const RunResult again = PlayWholeGame("b", wall2);
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_TRUE(text == ReadAll(dir / "b.jsonl")) << "a second run of the same seed traced differently";
}

TEST_F(AutopilotApp, RefusesASkillItCannotRead) {
    for (const char* bad : {"medium", "0.1", "-1,0.1", "0.1,x", "5,0.1"}) {
        const RunResult r = RunGame(Common() + " --autopilot --autopilot-skill " + bad + " --seconds 1");
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_NE(r.output.find("--autopilot-skill"), std::string::npos) << r.output;
    }
    const RunResult both = RunGame(Common() + " --autopilot --input /dev/null --seconds 1");
    EXPECT_EQ(both.code, 2) << "an autopilot beside a script would fight it";
    const RunResult recorded = RunGame(Common() + " --autopilot --record " + (dir / "r.txt").string() + " --seconds 1");
    EXPECT_EQ(recorded.code, 2) << "a record would hold none of the autopilot's presses";
}

} // namespace
} // namespace rf::apptest
