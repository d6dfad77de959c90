// A world for the HUD and save tests: the game's real templates and animation controllers, the
// real build list with empty stand-in scenes (so a load reports which scene it went to), a fresh
// save folder per test, in-memory preferences, the trace captured in memory and scripted input.
#pragma once

#include "build_list.hpp"
#include "game_world_fixture.hpp"
#include "platform/platform.hpp"
#include "platform/scene.hpp"
#include "state/StaticVal.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace rf::hudtest {

namespace fs = std::filesystem;

using testdata::BuildNames;

inline std::string ReadFile(const fs::path& p) { return testsupport::ReadAll(p); }

inline void WriteFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A phase scene cut down to what the HUD meets: the stage flow, the save data, the music, the
// real HUD template (with the stat-up choice when statUp), the drone and the two boost effects,
// and a ship with its sounds, health pips, skills and (disabled, so it does not steer or tilt the
// panel) controller. As in the game's scenes, the ship comes after the canvas.
inline Json PhaseScene(bool statUp, int delayTime = 3) {
    Json ui = {
        {"saveData", {{"ref", "SaveData"}}}, {"MusicSource", {{"ref", "Music"}}}, {"PlayerAudio", {{"ref", "Player"}}}};
    if (statUp) ui["StatUpPanel"] = {{"ref", "Canvas/StatUpPanel"}};
    return Json::array({
        {{"name", "GameManager"},
         {"components",
          {{{"type", "_GameManager"},
            {"delayTime", delayTime},
            {"UI_Manager", {{"ref", "Canvas"}}},
            {"saveDat", {{"ref", "SaveData"}}}}}}},
        {{"name", "SaveData"}, {"components", {{{"type", "SaveDataScript"}}}}},
        {{"template", "hud"}, {"set", {{"Ingame_UI", ui}}}},
        {{"name", "Music"}, {"components", {{{"type", "AudioSource"}, {"clip", "music_boss"}}}}},
        {{"template", "statup"}},
        {{"name", "Player"},
         {"tag", "Player"},
         {"components",
          {{{"type", "AudioSource"}},
           {{"type", "Player_Audio"},
            {"asource", {{"ref", "."}}},
            {"skillAudioSource", {{"ref", "."}}},
            {"skillAudioClip", {"dash", "shield", "heal", "boost"}}},
           {{"type", "Player_Stats"},
            {"ingameUI", {{"ref", "Canvas"}}},
            {"HealthBar", {{"ref", "Canvas/HealthPanel/HealthBar"}}}},
           {{"type", "Player_Controller"},
            {"enabled", false},
            {"DashBut", {{"ref", "Canvas/ControlLayer/ControlUI/DashBut"}}},
            {"ShieldParryBut", {{"ref", "Canvas/ControlLayer/ControlUI/ShieldParryBut"}}},
            {"PlayerSkillScript", {{"ref", "."}}}},
           {{"type", "Player_Skill"}, {"playerController", {{"ref", "."}}}}}},
         {"children",
          {{{"name", "VFX_HealthBoost"}, {"components", {{{"type", "ParticleSystem"}}}}},
           {{"name", "VFX_AttackBoost"}, {"components", {{{"type", "ParticleSystem"}, {"loop", true}}}}}}}},
    });
}

class HudWorld : public testsupport::GameWorldTest {
protected:
    // Game data for these tests: the real templates and controllers, and an empty scene for
    // every build-list name (loading one only has to say where the game went).
    static const fs::path& DataDir() {
        static const fs::path dir = MakeDataDir("hud", {});
        return dir;
    }

    HudWorld() : GameWorldTest("hud", DataDir()) {}

    // Builds a scene under a build-list name (the HUD reads the active scene's name).
    bool Build(const std::string& sceneName, const Json& objects) {
        std::string err;
        const int index = std::max(0, w.BuildIndexOf(sceneName));
        const bool ok = w.LoadSceneFromJson(Json{{"objects", objects}}, sceneName, index, sceneName + ".json", err);
        EXPECT_TRUE(ok) << err;
        return ok;
    }

    void RunUntilGame(double t, double dt = 1.0 / 60) {
        while (w.time().gameTime < t - 1e-9) w.Frame(dt);
    }
    // One frame with the key going down, one with it coming up.
    void Press(const std::string& button) {
        GlobalInput().SetButton(InputSource::Script, button, true);
        w.Frame(1.0 / 60);
        GlobalInput().SetButton(InputSource::Script, button, false);
        w.Frame(1.0 / 60);
    }

    static int LogLinesContaining(std::string_view needle) {
        int n = 0;
        for (const std::string& l : CapturedLog())
            if (l.find(needle) != std::string::npos) ++n;
        return n;
    }
};

} // namespace rf::hudtest
