// Scheduled calls: a behaviour's operation called by name after a delay of game time, once or
// over and over.
//
//   Schedule("Shoot", 0.5f);                  // once, half a second of game time from now
//   ScheduleRepeating("Shoot", 1.f, 0.1f);    // at 1 s, 1.1 s, 1.2 s, ... from now
//   CancelScheduled("Shoot");                 // every pending call of that operation on this behaviour
//
// The world owns one scheduler; behaviours reach it through their Schedule family. A call belongs
// to the behaviour it targets and ends when cancelled, when a once call has run, when the target's
// object is destroyed, and when the scene goes. Calls run whether or not the target's object is
// active. They run in the frame's scheduled-call pass (after the per-frame hooks, before the
// sequences), never in the frame they were scheduled in, and not at all while the time scale is 0.
// Repeating calls fall due at first + n * period, so they never drift with the frame times; a call
// that fell due several times within one frame runs that many times in that pass. Calls due in the
// same pass run in due-time order, ties in scheduling order.
#pragma once

#include "platform/time_state.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace rf {

class Behaviour;
struct OpInfo;

class CallScheduler {
public:
    // Reads the world's clocks; never writes them.
    explicit CallScheduler(const TimeState& time) : time_(time) {}
    CallScheduler(const CallScheduler&) = delete;
    CallScheduler& operator=(const CallScheduler&) = delete;

    // delay and period in seconds of game time; period 0: once. A missing operation, or one that
    // takes an argument, is logged once and nothing is scheduled.
    void Schedule(Behaviour* target, std::string_view op, double delay, double period);
    void Cancel(Behaviour* target, std::string_view op);
    void CancelAll(Behaviour* target);
    bool IsScheduled(const Behaviour* target, std::string_view op) const;

    // The frame's scheduled-call pass.
    void Run();
    // These behaviours are being destroyed: their calls never run again.
    void DropTargets(const std::unordered_set<Behaviour*>& dead);
    // The scene goes: every call with it.
    void Clear();
    // End of frame: frees the records of calls that ended.
    void Compact();

private:
    struct Call {
        Behaviour* target = nullptr;
        const OpInfo* op = nullptr;
        std::string name;
        double first = 0;   // due time of the first occurrence
        double period = 0;  // 0: once
        uint64_t n = 0;     // occurrences run
        uint64_t order = 0; // scheduling order
        uint64_t frame = 0; // frame in which it was scheduled
        bool alive = true;
        double due() const { return first + double(n) * period; }
    };

    const TimeState& time_;
    std::vector<Call> calls_;
    uint64_t callOrder_ = 0;
    bool dirty_ = false; // some record ended since the last compaction
};

} // namespace rf
