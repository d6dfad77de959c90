// Runs the game executable from a test and reads back what it printed and traced.
#pragma once

#include "platform/platform.hpp"
#include "state/SaveDataScript.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rf::apptest {

struct RunResult {
    int code = -1;      // the exit code; -1 when it did not exit normally
    std::string output; // stdout and stderr
};

// ringfire with these arguments, to its end.
inline RunResult RunGame(const std::string& args) {
    const std::string cmd = std::string(RINGFIRE_BIN) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The trace file, one JSON object a line.
inline std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

// The save record a run left in its data folder, read as the game reads it when a scene starts.
inline CustomData ReadSave(const std::filesystem::path& userDir) {
    World w;
    w.MakeCurrent();
    w.SetSaveDir(userDir.string());
    SetLogQuiet(true);
    auto* save = w.AddComponent<SaveDataScript>(w.CreateObject("SaveData"));
    SetLogQuiet(false);
    return save ? save->customData : CustomData{};
}

using testsupport::Events;
using testsupport::ReadAll;

// A fresh folder per test (removed afterwards) and the arguments of a headless run whose saves
// and preferences go there.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::FreshTestFolder("ringfire_app"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Common() const { return "--headless --data-dir " + (dir / "user").string(); }

    // A headless run of the common arguments and these, with this input script (written to
    // ScriptPath()); its trace is read into `trace`.
    RunResult RunScript(const std::string& args, const std::string& script) {
        std::ofstream(ScriptPath()) << script;
        const auto file = dir / "t.jsonl";
        RunResult r = RunGame(Common() + " " + args + " --input " + ScriptPath() + " --trace " + file.string());
        trace = ReadTrace(file);
        return r;
    }
    std::string ScriptPath() const { return (dir / "s.txt").string(); }

    std::filesystem::path dir;
    std::vector<nlohmann::json> trace; // of the last RunScript
};

} // namespace rf::apptest
