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
// Targets: under 150 ms and under 64 MB peak resident memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Start {
    double ms = 0;
    long peakKb = 0;
    int code = -1;
};

Start RunOnce(const std::string& bin, const std::vector<std::string>& args, bool rendered) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(bin.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (rendered) {
            unsetenv("DISPLAY");
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        if (FILE* devnull = std::fopen("/dev/null", "w")) {
            dup2(fileno(devnull), STDOUT_FILENO);
            dup2(fileno(devnull), STDERR_FILENO);
        }
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    Start s;
    if (pid < 0) return s;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    s.peakKb = ru.ru_maxrss;
    s.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return s;
}

void Report(const char* label, std::vector<Start> runs) {
    std::vector<double> ms;
    long peak = 0;
    int failed = 0;
    for (const Start& s : runs) {
        ms.push_back(s.ms);
        peak = std::max(peak, s.peakKb);
        failed += s.code != 0;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%-28s runs %3zu  median %7.1f ms  min %7.1f  max %7.1f  peak memory %6.1f MB%s\n", label, ms.size(),
                median, ms.front(), ms.back(), double(peak) / 1024.0, failed ? "  (some runs failed)" : "");
    std::printf("%-28s target: under 150 ms %s, under 64 MB %s\n", "", median < 150 ? "met" : "MISSED",
                double(peak) / 1024.0 < 64 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    std::string bin;
    int runs = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else bin = argv[i];
    }
    if (bin.empty()) {
        std::error_code ec;
        bin = (fs::canonical("/proc/self/exe", ec).parent_path() / "ringfire").string();
    }
    if (access(bin.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_startup: no game binary at %s (give its path as the first argument)\n",
                     bin.c_str());
        return 2;
    }
    const fs::path root = fs::temp_directory_path() / ("ringfire_bench_startup_" + std::to_string(getpid()));
    std::printf("start-up of %s to its first menu frame\n", bin.c_str());

    for (bool rendered : {false, true}) {
        std::vector<Start> first, later;
        for (int i = 0; i < runs; ++i) {
            std::string folder = rendered ? "rendered" : "headless";
            folder += std::to_string(i);
            const fs::path data = root / folder;
            fs::remove_all(data);
            std::vector<std::string> args = {"--max-frames", "1", "--data-dir", data.string()};
            if (!rendered) args.insert(args.begin(), "--headless");
            first.push_back(RunOnce(bin, args, rendered));
            later.push_back(RunOnce(bin, args, rendered));
        }
        if (rendered && std::all_of(first.begin(), first.end(), [](const Start& s) { return s.code != 0; })) {
            std::printf("rendered: the game could not open an offscreen window here; skipped\n");
            continue;
        }
        Report(rendered ? "rendered, first start ever" : "headless, first start ever", first);
        Report(rendered ? "rendered, later start" : "headless, later start", later);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
