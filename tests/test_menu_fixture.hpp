// A world for the menu tests: the game's real menu scene, templates and controllers, an empty
// stand-in for every other scene of the build list (a load only has to say where the game went),
// a fresh save folder and device per test, in-memory preferences and the trace in memory.
#pragma once

#include "build_list.hpp"
#include "game_world_fixture.hpp"
#include "menus/MainMenu.hpp"
#include "platform/platform.hpp"
#include "platform/save_storage.hpp"
#include "platform/scene.hpp"
#include "state/CustomData.hpp"
#include "state/StaticVal.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace rf::menutest {

namespace fs = std::filesystem;

using testdata::BuildNames;

// A save record whose bosses 0..2 are completed as given (the rest as a first run writes it).
inline CustomData RecordWithCompleted(std::vector<int> completed) {
    CustomData d;
    d.levels = {Level(0, 0, true, false), Level(1, 0, false, false), Level(2, 0, false, false),
                Level(3, 0, false, false), Level(4, 0, false, false)};
    for (int b : completed) {
        d.levels[size_t(b)] = Level(b, 2, true, true);
        d.levels[size_t(b + 1)].Unlocked = true;
    }
    d.playerEquipmentShip = std::vector<PlayerEquipmentShip>{PlayerEquipmentShip({}, {}, 0)};
    return d;
}

class MenuWorld : public testsupport::GameWorldTest {
protected:
    DeviceService* device = nullptr;

    // The game's menu scene, templates and controllers; an empty scene for every other name.
    static const fs::path& DataDir() {
        static const fs::path dir = MakeDataDir("menu", {"MainMenu"});
        return dir;
    }

    MenuWorld() : GameWorldTest("menu", DataDir()) {
        auto dev = std::make_unique<DeviceService>();
        device = dev.get();
        SetDeviceService(std::move(dev));
    }
    ~MenuWorld() override { SetDeviceService(std::make_unique<DeviceService>()); }

    void WriteSave(const CustomData& d) {
        std::string err;
        ASSERT_TRUE(SaveStorage(saveDir.string()).Write("ruzare-1", CustomData::kVersion, d.Encode(), err)) << err;
    }
    std::optional<CustomData> ReadSave() const {
        SaveStorage::ReadResult r = SaveStorage(saveDir.string()).Read("ruzare-1", CustomData::kVersion);
        if (r.status != SaveStorage::ReadStatus::Ok) return std::nullopt;
        CustomData d;
        std::string err;
        if (!CustomData::Decode(r.payload, d, err)) return std::nullopt;
        return d;
    }

    // The menu scene as the game loads it, and its first frame (creation and first-frame hooks).
    void OpenMenu() {
        std::string err;
        ASSERT_TRUE(w.LoadSceneNow(0, err)) << err;
        w.Frame(1.0 / 60);
        ASSERT_NE(Menu(), nullptr);
    }
    MainMenu* Menu() const {
        GameObject* rig = w.FindPath("MenuRig");
        return rig ? rig->Get<MainMenu>() : nullptr;
    }

    void RunFor(double seconds, double dt = 1.0 / 60) {
        const double until = w.time().gameTime + seconds;
        while (w.time().gameTime < until - 1e-9) w.Frame(dt);
    }
    // A click as the input script makes it: on the active object of that name, in the next frame.
    void Click(const std::string& name) {
        w.QueueClick(name);
        w.Frame(1.0 / 60);
    }

    // Shown and taking presses.
    bool Live(const std::string& path) const {
        Button* b = Comp<Button>(path);
        return b && b->interactable && UIInteractable(b->gameObject());
    }
};

// Paths in the menu scene.
inline constexpr const char* kPanel = "Canvas/MainMenuPanel";
inline constexpr const char* kTitle = "Canvas/FirstLaunchPanel";
inline constexpr const char* kPrev = "Canvas/MainMenuPanel/LeftButLevelSelect";
inline constexpr const char* kNext = "Canvas/MainMenuPanel/RightButLevelSelect";
inline constexpr const char* kPlay = "Canvas/MainMenuPanel/PlayBut";
inline constexpr const char* kLeaderboard = "Canvas/MainMenuPanel/leaderboard";
inline std::string LevelNamePath(int i) { return "Canvas/MainMenuPanel/LevelNames/LevelName" + std::to_string(i); }
inline std::string ModelPath(int i) { return "LevelModels/Model" + std::to_string(i); }

} // namespace rf::menutest
