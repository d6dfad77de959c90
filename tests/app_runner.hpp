// Runs the game executable from a test and reads back what it printed and traced.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// The events of one name, in trace order.
inline std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& trace, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& e : trace)
        if (e["event"] == name) out.push_back(e);
    return out;
}

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fresh folder per test (removed afterwards) and the arguments of a headless run whose saves
// and preferences go there.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_'; // parameterised tests: one flat folder each
        dir = std::filesystem::temp_directory_path() / ("ringfire_app_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Common() const { return "--headless --data-dir " + (dir / "user").string(); }
    std::filesystem::path dir;
};

} // namespace rf::apptest
