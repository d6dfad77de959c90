// The engine's log (stderr, one line a message, repeated messages once) and the event trace
// that headless runs write for tests (one JSON object a line).
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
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

// A value in a trace line: nothing (null), a number, a string or a bool. Numbers keep their kind:
// integers print as integers, floating-point values in the shortest form that reads back the same.
class TraceValue {
public:
    enum class Kind : uint8_t { Null, Int, UInt, Float, String, Bool };

    TraceValue() = default;
    TraceValue(bool b) : kind_(Kind::Bool), b_(b) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) TraceValue(T v) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Int;
            i_ = int64_t(v);
        } else {
            kind_ = Kind::UInt;
            u_ = uint64_t(v);
        }
    }
    template <std::floating_point T> TraceValue(T v) : kind_(Kind::Float), f_(double(v)) {}
    TraceValue(const char* s) : kind_(Kind::String), s_(s) {}
    TraceValue(std::string_view s) : kind_(Kind::String), s_(s) {}
    TraceValue(std::string s) : kind_(Kind::String), s_(std::move(s)) {}

    Kind kind() const { return kind_; }
    int64_t asInt() const { return i_; }
    uint64_t asUInt() const { return u_; }
    double asFloat() const { return f_; }
    bool asBool() const { return b_; }
    const std::string& asString() const { return s_; }

private:
    Kind kind_ = Kind::Null;
    union {
        int64_t i_ = 0;
        uint64_t u_;
        double f_;
        bool b_;
    };
    std::string s_;
};

struct TraceField {
    std::string name;
    TraceValue value;
};

// The fields of one trace line, in the order written: Trace("hit", {{"damage", 3}, {"by", name}}),
// or built up with f["key"] = value.
class TraceFields {
public:
    TraceFields() = default;
    // A name given twice keeps its first value, as in a JSON object literal.
    TraceFields(std::initializer_list<TraceField> fields);
    // The field of that name, added (null) at the end if new.
    TraceValue& operator[](std::string_view name);
    const std::vector<TraceField>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }

private:
    std::vector<TraceField> fields_;
};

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
