// How much faster than real time the game simulates a whole Boss 1 headless: the three phases
// played by a script (the shield raised at the parries, the boss at 25 health, the ship never
// hurt), from the first phase's load to the menu that follows the last.
//
//   bench_boss1 [GAME_BINARY] [--runs N]
//
// Starts the game binary again and again, pinned to whatever cores it was given (run it under
// taskset), and prints the median wall time of:
//  - "start-up": the same command line stopped after its first frame (process start, data, the
//    first phase's build), the baseline measured in the same run;
//  - "whole Boss 1": the full play to the menu.
// The simulation alone is their difference; its speed is the played time (frames x 1/60 s) over
// it. A run with a trace first checks the script still plays all three phases to the menu.
// Target: 5,000x real time.
#include "game_process.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 7331; // the menu after phase 3 opens in frame 7330
constexpr const char* kScript = "0.5r click Play\n"
                                "52.8833 press Fire3\n52.9833 release Fire3\n"
                                "61.85 press Fire3\n61.95 release Fire3\n"
                                "65.8333 press Fire3\n65.9333 release Fire3\n"
                                "116 click NextBoss\n";

using benchgame::GameRun;
using benchgame::RunGame;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    std::string bin;
    int runs = 15;
    if (!benchgame::ParseGameArgs(argc, argv, "bench_boss1", bin, runs)) return 2;
    const fs::path root = fs::temp_directory_path() / ("ringfire_bench_boss1_" + std::to_string(getpid()));
    fs::create_directories(root);
    const std::string script = (root / "play.txt").string();
    std::ofstream(script) << kScript;
    auto args = [&](int frames, const std::string& data) {
        return std::vector<std::string>{"--headless",
                                        "--data-dir",
                                        data,
                                        "--seed",
                                        "3",
                                        "--scene",
                                        "Boss_1_Phase_1",
                                        "--seconds",
                                        "400",
                                        "--max-frames",
                                        std::to_string(frames),
                                        "--set",
                                        "Boss_1_Alpha_Behav.health=25",
                                        "--set",
                                        "Player_Stats.Attackable=false",
                                        "--input",
                                        script};
    };

    // the script must still play the whole boss
    int code = 0;
    const std::string trace = (root / "trace.jsonl").string();
    std::vector<std::string> checked = args(kFrames, (root / "check").string());
    checked.insert(checked.end(), {"--trace", trace});
    code = RunGame(bin, checked, false).code;
    std::stringstream text;
    text << std::ifstream(trace).rdbuf();
    const std::string t = text.str();
    for (const char* scene : {"Boss_1_Phase_2", "Boss_1_Phase_3", "MainMenu"}) {
        if (code != 0 || t.find(std::string("\"scene_loaded\",\"name\":\"") + scene) == std::string::npos) {
            std::printf("the scripted play no longer reaches %s (exit %d); trace kept in %s\n", scene, code,
                        trace.c_str());
            return 1;
        }
    }

    std::vector<double> startWall, startCpu, wholeWall, wholeCpu;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        fs::remove_all(root / "data");
        GameRun r = RunGame(bin, args(1, (root / "data").string()), false);
        code = r.code;
        startWall.push_back(r.wallMs);
        startCpu.push_back(r.cpuMs);
        failed += code != 0;
        fs::remove_all(root / "data");
        r = RunGame(bin, args(kFrames, (root / "data").string()), false);
        code = r.code;
        wholeWall.push_back(r.wallMs);
        wholeCpu.push_back(r.cpuMs);
        failed += code != 0;
    }
    const double played = kFrames / 60.0 * 1000;
    const double sw = Median(startWall), sc = Median(startCpu), ww = Median(wholeWall), wc = Median(wholeCpu);
    const double simWall = std::max(1e-3, ww - sw), simCpu = std::max(1e-3, wc - sc);
    std::printf("whole Boss 1 headless: %d frames (%.1f s played), %d runs each, medians%s\n", kFrames, played / 1000,
                runs, failed ? " (some runs failed)" : "");
    std::printf("%-30s %10s %10s %12s %12s\n", "", "wall ms", "cpu ms", "x real, wall", "x real, cpu");
    std::printf("%-30s %10.1f %10.1f\n", "start-up (first frame only)", sw, sc);
    std::printf("%-30s %10.1f %10.1f %12.0f %12.0f\n", "whole Boss 1", ww, wc, played / ww, played / wc);
    std::printf("%-30s %10.1f %10.1f %12.0f %12.0f\n", "simulation alone", simWall, simCpu, played / simWall,
                played / simCpu);
    std::printf("target: 5,000x real time for the simulation (cpu): %s\n", played / simCpu >= 5000 ? "met" : "MISSED");
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
