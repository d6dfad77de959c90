// The engine's log and the event trace.
#include "platform/log.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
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

TraceFields::TraceFields(std::initializer_list<TraceField> fields) {
    fields_.reserve(fields.size());
    for (const TraceField& f : fields) {
        bool seen = false;
        for (const TraceField& g : fields_) seen = seen || g.name == f.name;
        if (!seen) fields_.push_back(f);
    }
}

TraceValue& TraceFields::operator[](std::string_view name) {
    for (TraceField& f : fields_)
        if (f.name == name) return f.value;
    fields_.push_back({std::string(name), {}});
    return fields_.back().value;
}

namespace {
nlohmann::ordered_json ToJson(const TraceValue& v) {
    switch (v.kind()) {
    case TraceValue::Kind::Int: return v.asInt();
    case TraceValue::Kind::UInt: return v.asUInt();
    case TraceValue::Kind::Float: return v.asFloat();
    case TraceValue::Kind::String: return v.asString();
    case TraceValue::Kind::Bool: return v.asBool();
    case TraceValue::Kind::Null: break;
    }
    return nullptr;
}
} // namespace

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
    nlohmann::ordered_json line;
    // Rounded to the microsecond so that the trace reads well and stays byte-identical between runs.
    line["t"] = std::round(t * 1e6) / 1e6;
    line["frame"] = frame;
    line["event"] = event;
    for (const TraceField& f : fields.fields()) line[f.name] = ToJson(f.value);
    // Names come from outside (input scripts, --set values): bytes that are not UTF-8 are written
    // as U+FFFD rather than refused, so the trace stays one valid JSON object a line.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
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
