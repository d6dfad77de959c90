// Small pieces every kind of test needs: a fresh folder named after the running test, whole files
// read back, and the trace events of one name (from a trace read back or captured in memory).
#pragma once

#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "state/StaticVal.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rf::testsupport {

// <temp>/<prefix>_<pid>_<suite>_<test>, empty: each test (and each process running tests in
// parallel) has its own. The caller removes it when done.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string id = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : id)
        if (c == '/') c = '_'; // parameterised tests: one flat folder each
    const auto dir = std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" + id);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The events of one name, in trace order.
inline std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& trace, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const auto& e : trace)
        if (e.value("event", "") == name) out.push_back(e);
    return out;
}

// The same from the trace captured in memory (GlobalTracer().CaptureToMemory(true)).
inline std::vector<nlohmann::json> CapturedEvents(const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const std::string& l : GlobalTracer().Lines()) {
        auto j = nlohmann::json::parse(l, nullptr, false);
        if (j.is_object() && j.value("event", "") == name) out.push_back(std::move(j));
    }
    return out;
}

// The process-wide game state a world test starts from and leaves behind clean: no preferences,
// the game's static values as at start-up, no input held, the trace and the log kept in memory
// (the log quiet).
struct QuietGameState {
    QuietGameState() {
        GlobalPrefs().DeleteAll();
        StaticVal::ResetProcessState();
        GlobalInput().ResetAll();
        GlobalTracer().CaptureToMemory(true);
        SetLogQuiet(true);
        SetLogCapture(true);
        ClearCapturedLog();
    }
    ~QuietGameState() {
        GlobalTracer().CaptureToMemory(false);
        SetLogCapture(false);
        ClearCapturedLog();
        SetLogQuiet(false);
        GlobalPrefs().DeleteAll();
        GlobalInput().ResetAll();
        StaticVal::ResetProcessState();
    }
    QuietGameState(const QuietGameState&) = delete;
    QuietGameState& operator=(const QuietGameState&) = delete;
};

} // namespace rf::testsupport
