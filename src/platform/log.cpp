// The engine's log and the event trace.
#include "platform/log.hpp"

#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

namespace rf {

namespace {
struct LogState {
    std::unordered_set<std::string> seen;
    bool capture = false;
    bool quiet = false;
    LogLevel shown = LogLevel::Info;
    std::vector<std::string> captured;
};
LogState& State() {
    static LogState s;
    return s;
}
} // namespace

void Log(std::string_view message) { Log(LogLevel::Warning, message); }

void Log(LogLevel level, std::string_view message) {
    auto& s = State();
    if (level > s.shown) return;
    if (s.capture) s.captured.emplace_back(message);
    // Only debug lines say their level: the others read as they always have (tests and players
    // match the lines about bad data word for word).
    const char* tag = level == LogLevel::Debug ? "debug: " : "";
    if (!s.quiet) std::fprintf(stderr, "ringfire: %s%.*s\n", tag, int(message.size()), message.data());
}

void LogOnce(std::string_view message) { LogOnce(LogLevel::Warning, message); }

void LogOnce(LogLevel level, std::string_view message) {
    auto& s = State();
    if (level > s.shown) return; // not marked seen: a later, wider level still prints it once
    if (!s.seen.emplace(message).second) return;
    Log(level, message);
}

void SetLogLevel(LogLevel shown) { State().shown = shown; }
LogLevel ShownLogLevel() { return State().shown; }

bool ParseLogLevel(std::string_view name, LogLevel& out) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {{"error", LogLevel::Error},
                                                                       {"warning", LogLevel::Warning},
                                                                       {"info", LogLevel::Info},
                                                                       {"debug", LogLevel::Debug}};
    for (const auto& [n, level] : kNames)
        if (n == name) {
            out = level;
            return true;
        }
    return false;
}

void SetLogCapture(bool on) { State().capture = on; }
const std::vector<std::string>& CapturedLog() { return State().captured; }
void ClearCapturedLog() {
    State().captured.clear();
    State().seen.clear();
}
void SetLogQuiet(bool quiet) { State().quiet = quiet; }

bool Tracer::Open(const std::string& path, std::string& error) {
    Close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = path + ": cannot open the trace file for writing";
        return false;
    }
    return true;
}

void Tracer::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Tracer::Emit(double t, uint64_t frame, std::string_view event, const TraceFields& fields) {
    if (!Enabled()) return;
    TraceFields line;
    // Rounded to the microsecond so that the trace reads well and stays byte-identical between runs.
    line["t"] = std::round(t * 1e6) / 1e6;
    line["frame"] = frame;
    line["event"] = event;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    std::string text = line.dump();
    if (memory_) lines_.push_back(text);
    if (file_) {
        std::fputs(text.c_str(), file_);
        std::fputc('\n', file_);
    }
}

Tracer& GlobalTracer() {
    static Tracer t;
    return t;
}

} // namespace rf
