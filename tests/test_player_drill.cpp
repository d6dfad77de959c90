// The game run headless in a phase scene (tests/data/player/drill_scene.json) with a scripted
// player (drill.txt) against the scene's stand-in launcher:
// the trace shows the dash, the catch and return throw, a late shot let through, the hits, the
// invulnerability, the death and what follows it, each at its time.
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

constexpr double kFrame = 1.0 / 60;

class PlayerDrill : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<json> trace;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("ringfire_player_drill_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // the game's data with the drill as the scene of boss 2, phase 1
        const fs::path data = dir / "data";
        fs::create_directories(data);
        for (const char* part : {"build.json", "physics.json", "templates", "anim", "scenes"})
            fs::copy(fs::path(RINGFIRE_DATA_DIR) / part, data / part, fs::copy_options::recursive);
        fs::copy_file(RINGFIRE_TEST_DIR "/data/player/drill_scene.json", data / "scenes" / "Boss_2_Phase_1.json",
                      fs::copy_options::overwrite_existing);
        const std::string args = std::string("--headless --scene Boss_2_Phase_1 --max-frames 1290") + " --game-data " +
                                 data.string() + " --data-dir " + (dir / "user").string() +
                                 " --input " RINGFIRE_TEST_DIR "/data/player/drill.txt" + " --trace " +
                                 (dir / "t.jsonl").string();
        const rf::apptest::RunResult run = rf::apptest::RunGame(args);
        ASSERT_EQ(run.code, 0) << run.output;
        trace = rf::apptest::ReadTrace(dir / "t.jsonl");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<json> Of(const std::string& event) const {
        std::vector<json> out;
        for (const json& e : trace)
            if (e["event"] == event) out.push_back(e);
        return out;
    }
    static double T(const json& e) { return e["t"].get<double>(); }
};

TEST_F(PlayerDrill, DashCatchThrowHitsAndDeathAtTheirTimes) {
    // 3.4: the dash, 0.1 s
    auto dash = Of("dash"), dashEnd = Of("dash_end");
    ASSERT_EQ(dash.size(), 1u);
    ASSERT_EQ(dashEnd.size(), 1u);
    EXPECT_NEAR(T(dash[0]), 3.4 + kFrame, 1e-3);
    EXPECT_NEAR(T(dashEnd[0]) - T(dash[0]), 0.1, kFrame + 1e-3);

    // 4.9: shield up; the shot launched at 4.0 lands at 5.0, inside the window: caught
    auto shield = Of("shield");
    std::vector<double> ups;
    for (auto& s : shield)
        if (s["state"] == "up") ups.push_back(T(s));
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_NEAR(ups[0], 4.9 + kFrame, 1e-3);
    EXPECT_NEAR(ups[1], 7.0 + kFrame, 1e-3);
    auto parry = Of("parry");
    ASSERT_EQ(parry.size(), 1u) << "only the first shot is caught";
    EXPECT_GT(T(parry[0]) - ups[0], 0);
    EXPECT_LT(T(parry[0]) - ups[0], 0.2);
    ASSERT_EQ(Of("launcher_stopped").size(), 1u);
    EXPECT_EQ(T(Of("launcher_stopped")[0]), T(parry[0]));
    auto throwEnd = Of("parry_throw_end");
    ASSERT_EQ(throwEnd.size(), 1u);
    EXPECT_NEAR(T(throwEnd[0]) - T(parry[0]), 1.0, kFrame + 1e-3);
    bool reset = false;
    for (auto& s : shield) reset |= s["state"] == "reset" && T(s) == T(throwEnd[0]);
    EXPECT_TRUE(reset) << "the throw's end resets the shield";

    // the bullet landing at 5.95 meets the shield and vanishes; the one at 11.0 meets the
    // invulnerability after the hit at 10.0
    auto blocked = Of("player_blocked");
    ASSERT_EQ(blocked.size(), 2u);
    EXPECT_NEAR(T(blocked[0]), 5.95, 0.05);
    EXPECT_NEAR(T(blocked[1]), 11.0, 0.05);

    // the shot launched at 6.3 lands at 7.3, 0.3 s after the second shield: let through unharmed
    auto landed = Of("launcher_special_landed");
    ASSERT_GE(landed.size(), 1u);
    EXPECT_NEAR(T(landed[0]), 7.5, 0.05);

    // hits: a bullet (1) at 10.0, then three shots (3 each)
    auto hits = Of("player_hit");
    ASSERT_EQ(hits.size(), 4u);
    const struct {
        double t;
        const char* tag;
        double health;
    } expected[] = {{10.0, "Bullet_Boss_1", 9},
                    {13.5, "Bullet_Boss_Special_1", 6},
                    {16.0, "Bullet_Boss_Special_1", 3},
                    {18.5, "Bullet_Boss_Special_1", 0}};
    for (size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(T(hits[i]), expected[i].t, 0.05);
        EXPECT_EQ(hits[i]["tag"], expected[i].tag);
        EXPECT_DOUBLE_EQ(hits[i]["health"].get<double>(), expected[i].health);
    }

    // death: explosion at the last hit, the advert asked 1 s later, then reset and time all but stopped
    auto dead = Of("player_dead");
    ASSERT_EQ(dead.size(), 1u);
    EXPECT_EQ(T(dead[0]), T(hits[3]));
    auto advert = Of("advert");
    ASSERT_EQ(advert.size(), 1u);
    EXPECT_NEAR(T(advert[0]) - T(dead[0]), 1.0, kFrame + 1e-3);
    EXPECT_FALSE(advert[0]["ready"].get<bool>());
    auto scale = Of("time_scale");
    ASSERT_EQ(scale.size(), 1u);
    EXPECT_NEAR(T(scale[0]) - T(dead[0]), 2.0, kFrame + 1e-3);
    EXPECT_NEAR(scale[0]["value"].get<double>(), 0.001, 1e-6);
    ASSERT_EQ(Of("lose_panel").size(), 1u);
    EXPECT_EQ(T(Of("lose_panel")[0]), T(scale[0]));
    auto health = Of("player_health");
    ASSERT_FALSE(health.empty());
    EXPECT_DOUBLE_EQ(health.back()["value"].get<double>(), 10) << "the global state is reset";
    EXPECT_EQ(T(health.back()), T(scale[0]));
    EXPECT_LT(T(trace.back()) - T(scale[0]), 0.01) << "time all but stands still after the death";
}

} // namespace
