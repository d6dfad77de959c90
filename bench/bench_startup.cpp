// Start-up of the game: starts the game binary to its first menu frame and lets it exit, many
// times, and prints the wall time of each start and the peak memory of the process.
//
//   bench_startup [GAME_BINARY] [--runs N]
//
// Two kinds of start, each from an empty data folder (a first start ever: the save and the
// preferences are written) and again from the folder that start left (a later start):
//  - "headless": --headless --max-frames 1, the game's logic without a renderer;
//  - "rendered": the windowed game on SDL's offscreen video driver with the null sound device,
//    --max-frames 1, so the first menu frame is drawn (and nothing is written to disk for it).
// Beside them, the baseline of the same renderer measured in the same run: the windowed game on a
// game-data folder whose one scene holds only a camera (the same fonts, no menu, no sounds).
// Targets: headless under 150 ms and 64 MB; rendered within 100 ms and 30 MB of that baseline.
#include "game_process.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Start = benchgame::GameRun;
using benchgame::RunGame;

struct Summary {
    double medianMs = 0;
    double peakMb = 0;
};

Summary Summarise(const std::vector<Start>& runs) {
    std::vector<double> ms;
    long peak = 0;
    for (const Start& s : runs) {
        ms.push_back(s.wallMs);
        peak = std::max(peak, s.peakKb);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], double(peak) / 1024.0};
}

// A game-data folder with one scene holding a camera; the fonts are the game's own.
std::string MakeEmptyGameData(const fs::path& root) {
    const fs::path d = root / "empty_game";
    fs::create_directories(d / "scenes");
    std::ofstream(d / "build.json") << R"({"scenes": ["Empty"]})";
    std::ofstream(d / "physics.json") << R"({"layers": ["Default"], "ignore": []})";
    std::ofstream(d / "scenes" / "Empty.json")
        << R"({"scene": "Empty", "objects": [{"name": "Camera", "components": [{"type": "Camera"}]}]})";
    std::error_code ec;
    fs::create_directory_symlink(fs::path(RINGFIRE_DATA_DIR) / "fonts", d / "fonts", ec);
    return d.string();
}

// headless: the start-up's own target is printed under its figures; a rendered start is measured
// against the empty scene's baseline instead (below)
void Report(const char* label, std::vector<Start> runs, bool headless) {
    std::vector<double> ms;
    long peak = 0;
    int failed = 0;
    for (const Start& s : runs) {
        ms.push_back(s.wallMs);
        peak = std::max(peak, s.peakKb);
        failed += s.code != 0;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%-28s runs %3zu  median %7.1f ms  min %7.1f  max %7.1f  peak memory %6.1f MB%s\n", label, ms.size(),
                median, ms.front(), ms.back(), double(peak) / 1024.0, failed ? "  (some runs failed)" : "");
    if (headless)
        std::printf("%-28s target: under 150 ms %s, under 64 MB %s\n", "", median < 150 ? "met" : "MISSED",
                    double(peak) / 1024.0 < 64 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    std::string bin;
    int runs = 20;
    if (!benchgame::ParseGameArgs(argc, argv, "bench_startup", bin, runs)) return 2;
    const fs::path root = fs::temp_directory_path() / ("ringfire_bench_startup_" + std::to_string(getpid()));
    std::printf("start-up of %s to its first menu frame\n", bin.c_str());

    Summary menu[2]; // rendered: first start, later start
    for (bool rendered : {false, true}) {
        std::vector<Start> first, later;
        for (int i = 0; i < runs; ++i) {
            std::string folder = rendered ? "rendered" : "headless";
            folder += std::to_string(i);
            const fs::path data = root / folder;
            fs::remove_all(data);
            std::vector<std::string> args = {"--max-frames", "1", "--data-dir", data.string()};
            if (!rendered) args.insert(args.begin(), "--headless");
            first.push_back(RunGame(bin, args, rendered));
            later.push_back(RunGame(bin, args, rendered));
        }
        if (rendered && std::all_of(first.begin(), first.end(), [](const Start& s) { return s.code != 0; })) {
            std::printf("rendered: the game could not open an offscreen window here; skipped\n");
            continue;
        }
        Report(rendered ? "rendered, first start ever" : "headless, first start ever", first, !rendered);
        Report(rendered ? "rendered, later start" : "headless, later start", later, !rendered);
        if (rendered) {
            menu[0] = Summarise(first);
            menu[1] = Summarise(later);
        }
    }

    // the baseline: the same renderer drawing a scene of one camera
    const std::string emptyGame = MakeEmptyGameData(root);
    std::vector<Start> empty;
    for (int i = 0; i < runs; ++i)
        empty.push_back(RunGame(
            bin, {"--max-frames", "1", "--data-dir", (root / "empty_data").string(), "--game-data", emptyGame}, true));
    if (std::any_of(empty.begin(), empty.end(), [](const Start& s) { return s.code != 0; })) {
        std::printf("rendered, empty scene: some runs failed; no baseline\n");
    } else {
        const Summary base = Summarise(empty);
        std::printf("%-28s runs %3zu  median %7.1f ms  peak memory %6.1f MB\n", "rendered, empty scene (base)",
                    empty.size(), base.medianMs, base.peakMb);
        const char* labels[2] = {"first start ever", "later start"};
        for (int k = 0; k < 2; ++k) {
            const double dt = menu[k].medianMs - base.medianMs, dm = menu[k].peakMb - base.peakMb;
            std::printf("  menu over the base, %-16s %+7.1f ms (target 100: %s)  %+6.1f MB (target 30: %s)\n",
                        labels[k], dt, dt <= 100 ? "met" : "MISSED", dm, dm <= 30 ? "met" : "MISSED");
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
