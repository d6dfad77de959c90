// A game world for behaviour tests that load the game's own data: the real templates and
// animation controllers, the real build list with an empty stand-in for every scene the test
// does not keep (a load then only has to say where the game went), a fresh save folder per test,
// in-memory preferences, the trace captured in memory and scripted input; and the lookups and
// frame steps those tests share.
#pragma once

#include "build_list.hpp"
#include "platform/platform.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rf::testsupport {

class GameWorldTest : public ::testing::Test {
protected:
    QuietGameState state; // first made, last undone
    World w;
    std::filesystem::path saveDir;

    // <temp>/ringfire_<name>_data_<pid>: the game's templates and controllers, and for every
    // build-list scene either the game's own file (when listed in realScenes) or an empty one.
    static std::filesystem::path MakeDataDir(const std::string& name, const std::vector<std::string>& realScenes) {
        namespace fs = std::filesystem;
        const fs::path d = fs::temp_directory_path() / ("ringfire_" + name + "_data_" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d / "scenes");
        fs::copy(RINGFIRE_DATA_DIR "/templates", d / "templates", fs::copy_options::recursive);
        fs::copy(RINGFIRE_DATA_DIR "/anim", d / "anim", fs::copy_options::recursive);
        for (const std::string& n : testdata::BuildNames()) {
            const fs::path file = d / "scenes" / (n + ".json");
            if (std::find(realScenes.begin(), realScenes.end(), n) != realScenes.end())
                fs::copy_file(fs::path(RINGFIRE_DATA_DIR) / "scenes" / (n + ".json"), file);
            else std::ofstream(file) << R"({"objects": []})";
        }
        return d;
    }

    GameWorldTest(const std::string& name, const std::filesystem::path& dataDir) {
        w.MakeCurrent();
        w.SetBuildList(testdata::BuildNames(), dataDir.string());
        saveDir = FreshTestFolder("ringfire_" + name);
        w.SetSaveDir(saveDir.string());
        w.onInput = [this] { GlobalInput().Update(w.time().unscaledDeltaTime); };
    }
    ~GameWorldTest() override {
        std::error_code ec;
        std::filesystem::remove_all(saveDir, ec);
    }

    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) w.Frame(dt);
    }

    GameObject* At(const std::string& path) const { return w.FindPath(path); }
    template <class T> T* Comp(const std::string& path) const {
        GameObject* o = At(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->Get<T>() : nullptr;
    }
    bool Shown(const std::string& path) const {
        GameObject* o = At(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeInHierarchy();
    }

    std::vector<nlohmann::json> Events(const std::string& name) const { return CapturedEvents(name); }
    // The scene a load went to, after the frame that switched it in.
    std::string ActivatedScene() const {
        auto ev = Events("scene_activated");
        return ev.empty() ? std::string() : ev.back()["name"].get<std::string>();
    }
};

} // namespace rf::testsupport
