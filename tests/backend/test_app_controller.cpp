// A game controller alone plays the game in a headless run: the script's `button` lines go through a
// virtual pad and SDL's event queue, as a real pad's presses do.
#include "../app_runner.hpp"

#include <fstream>

namespace rf::apptest {
namespace {

class AppController : public AppTest {};

// Title, level selection, the loading cover, a fight paused and resumed, the stat-up choice, and back
// to the menu from the pause panel: the focus starts on each panel's natural control (START, PLAY,
// PLAY, RESUME, CONTINUE), the d-pad moves it, south presses, start pauses, east resumes.
TEST_F(AppController, FromTheTitleToAFightAndBackToTheMenu) {
    std::filesystem::create_directories(dir / "user");
    std::ofstream(dir / "user" / "prefs.txt") << "levelSelection int 1\n"; // the first boss's page
    const std::string script = R"(1r button a       # START on the title
4r button a       # PLAY on the first boss's page
7r button a       # PLAY on the loading cover
14 button start   # pause
17.5r button b    # back resumes
21 button dpup    # the stat-up choice opened at about 19 s on CONTINUE: up to HEAL
21.5 button a
22 button dpdown  # down to CONTINUE again
22.5 button a
35 button start   # pause in the second phase
40r button dpdown # SOUND, RESTART BOSS, MAIN MENU
40.5r button dpdown
41r button dpdown
41.5r button a
)";
    const RunResult r = RunScript("--seconds 45 --set Boss_1_Alpha_Behav.health=3", script);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("controller connected: Script Pad"), std::string::npos) << r.output;

    std::vector<std::string> seen;
    for (const auto& e : trace) {
        const std::string ev = e["event"];
        if (ev == "scene_activated") seen.push_back(ev + " " + e["name"].get<std::string>());
        else if (ev == "menu_play") seen.push_back(ev + " " + std::to_string(e["page"].get<int>()));
        else if (ev == "statup_chosen") seen.push_back(ev + " " + e["stat"].get<std::string>());
        else if (ev == "paused" || ev == "unpaused" || ev == "statup_opened") seen.push_back(ev);
        else if (ev == "input") {
            EXPECT_TRUE(e["verb"] == "button") << "only the pad plays: " << e.dump();
        }
    }
    const std::vector<std::string> want = {"scene_activated MainMenu",
                                           "menu_play 1",
                                           "scene_activated Boss_1_Phase_1",
                                           "paused",
                                           "unpaused",
                                           "statup_opened",
                                           "statup_chosen health",
                                           "scene_activated Boss_1_Phase_2",
                                           "paused",
                                           "scene_activated MainMenu"};
    EXPECT_EQ(seen, want);
}

TEST_F(AppController, AButtonNoPadHasFailsTheRunNamingTheLine) {
    const RunResult r = RunScript("--seconds 1", "0.5 button a\n0.6 button jump\n");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("s.txt:2: no controller button named 'jump'"), std::string::npos) << r.output;
}

} // namespace
} // namespace rf::apptest
