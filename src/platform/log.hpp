// The engine's log (stderr, one line a message, repeated messages once) and the event trace
// that headless runs write for tests (one JSON object a line).
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// How much a message matters. A message is printed when its level is at or above the level shown:
// the default shows info and up; debug lines are for the developer (RINGFIRE_LOG_LEVEL=debug or
// --log-level debug).
enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// One line to stderr. Without a level a message is a warning: something is missing or wrong but
// the game goes on.
void Log(std::string_view message);
void Log(LogLevel level, std::string_view message);
// As Log, but each distinct message is printed at most once per process (missing references,
// unknown names: they would otherwise repeat every frame).
void LogOnce(std::string_view message);
void LogOnce(LogLevel level, std::string_view message);
void SetLogLevel(LogLevel shown);
LogLevel ShownLogLevel();
// "error", "warning", "info" or "debug"; false for anything else.
bool ParseLogLevel(std::string_view name, LogLevel& out);
// Every line printed so far is also kept here while capture is on (tests read it); lines below
// the level shown are neither printed nor kept.
void SetLogCapture(bool on);
const std::vector<std::string>& CapturedLog();
void ClearCapturedLog();
void SetLogQuiet(bool quiet);

using TraceFields = nlohmann::ordered_json;

// The trace: when open, Trace() writes {"t":game time,"frame":n,"event":name, ...fields}.
class Tracer {
public:
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool Enabled() const { return file_ != nullptr || memory_; }
    // Keep lines in memory instead (tests).
    void CaptureToMemory(bool on) {
        memory_ = on;
        lines_.clear();
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    void Emit(double t, uint64_t frame, std::string_view event, const TraceFields& fields);
    ~Tracer() { Close(); }

private:
    std::FILE* file_ = nullptr;
    bool memory_ = false;
    std::vector<std::string> lines_;
};

Tracer& GlobalTracer();

} // namespace rf
