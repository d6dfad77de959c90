// What the benchmarks that start the game binary share: finding the binary from the command line,
// and one run of it with its wall time, CPU time, peak memory and exit code.
#pragma once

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

namespace benchgame {

struct GameRun {
    double wallMs = 0;
    double cpuMs = 0; // user + system time of the game process
    long peakKb = 0;
    int code = -1; // exit code; -1 when it did not start or did not exit normally
};

// Runs the game with `args`, its output thrown away; `offscreen` gives it SDL's offscreen video
// driver and the null sound device (a rendered run without a display).
inline GameRun RunGame(const std::string& bin, const std::vector<std::string>& args, bool offscreen) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(bin.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (offscreen) {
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
    GameRun r;
    if (pid < 0) return r;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    r.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    r.cpuMs = ms(ru.ru_utime) + ms(ru.ru_stime);
    r.peakKb = ru.ru_maxrss;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// `NAME [GAME_BINARY] [--runs N]`: the game binary (default: ringfire beside this program) and the
// number of runs. False, after saying so, when there is no game binary to run.
inline bool ParseGameArgs(int argc, char** argv, const char* name, std::string& bin, int& runs) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else bin = argv[i];
    }
    if (bin.empty()) {
        std::error_code ec;
        bin = (std::filesystem::canonical("/proc/self/exe", ec).parent_path() / "ringfire").string();
    }
    if (access(bin.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "%s: no game binary at %s (give its path as the first argument)\n", name, bin.c_str());
        return false;
    }
    return true;
}

} // namespace benchgame
