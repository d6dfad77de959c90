// Scheduled calls: recorded with their due times, run in due order in the frame's call pass.
#include "platform/call_scheduler.hpp"

#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/registry.hpp"

#include <algorithm>
#include <cmath>
#include <queue>
#include <tuple>

namespace rf {

// A missing target is dropped silently, while an unknown operation or one that wants an argument
// is logged. The checks here let Run call the operation with an empty Value and no further test.
void CallScheduler::Schedule(Behaviour* target, std::string_view op, double delay, double period) {
    if (!target) return;
    const OpInfo* info = target->classInfo() ? target->classInfo()->FindOp(op) : nullptr;
    if (!info) {
        LogOnce(target->className() + " on '" + target->gameObject()->name() + "' has no operation '" +
                std::string(op) + "' to schedule");
        return;
    }
    if (info->arg != ValueKind::None) {
        LogOnce(target->className() + "." + std::string(op) + " takes an argument; a scheduled call has none to give");
        return;
    }
    Call c;
    c.target = target;
    c.op = info;
    c.name = std::string(op);
    // A negative delay counts as zero. Even then the call waits for a later frame, because Run
    // skips records stamped with the current one.
    c.first = time_.gameTime + std::max(0.0, delay);
    c.period = period;
    c.order = ++callOrder_;
    c.frame = time_.frame;
    calls_.push_back(std::move(c));
}

void CallScheduler::Cancel(Behaviour* target, std::string_view op) {
    // Records are only marked here, not erased: Run may be in the middle of a pass and holds
    // indices into calls_. Compact erases them later.
    for (auto& c : calls_)
        if (c.alive && c.target == target && c.name == op) c.alive = false;
    dirty_ = true;
}

void CallScheduler::CancelAll(Behaviour* target) {
    for (auto& c : calls_)
        if (c.alive && c.target == target) c.alive = false;
    dirty_ = true;
}

bool CallScheduler::IsScheduled(const Behaviour* target, std::string_view op) const {
    for (auto& c : calls_)
        if (c.alive && c.target == target && c.name == op) return true;
    return false;
}

void CallScheduler::Run() {
    // Nothing game-timed runs while time stands still.
    if (time_.frameScale <= 0 || calls_.empty()) return;
    const double now = time_.gameTime + kTimeSlack;
    // Calls meant to fall due together (a stop at 0.3 s, the third 0.1 s volley) differ in their
    // last bits; ordered on a microsecond grid they keep their scheduling order.
    auto tick = [](double t) { return std::llround(t * 1e6); };
    using Key = std::tuple<long long, uint64_t, size_t>;
    // The smallest key comes out first: due tick, then scheduling order. A call at 0.3 and one at
    // 0.1 + 2 * 0.1 both land on tick 300000, so the one scheduled first runs first.
    std::priority_queue<Key, std::vector<Key>, std::greater<Key>> due;
    for (size_t i = 0; i < calls_.size(); ++i) {
        const Call& c = calls_[i];
        if (c.alive && c.frame != time_.frame && c.due() <= now) due.emplace(tick(c.due()), c.order, i);
    }
    while (!due.empty()) {
        auto [when, order, i] = due.top();
        due.pop();
        // An operation run earlier in this pass may have cancelled this call after it was queued.
        if (!calls_[i].alive) continue;
        Behaviour* target = calls_[i].target;
        const OpInfo* op = calls_[i].op;
        // A once call ends before its operation runs, so the operation can schedule itself again
        // and IsScheduled does not count the running call.
        if (calls_[i].period <= 0) calls_[i].alive = false;
        op->call(target, Value{});
        // calls_ may have grown: index again
        Call& c = calls_[i];
        if (c.alive && c.period > 0) {
            // With first 1, period 0.1 and now at 1.25, the call runs for 1.0, 1.1 and 1.2, then
            // waits for 1.3.
            ++c.n;
            if (c.due() <= now) due.emplace(tick(c.due()), c.order, i);
        }
        dirty_ = true;
    }
}

void CallScheduler::DropTargets(const std::unordered_set<Behaviour*>& dead) {
    for (auto& c : calls_)
        if (c.alive && dead.count(c.target)) {
            c.alive = false;
            dirty_ = true;
        }
}

void CallScheduler::Clear() {
    calls_.clear();
    dirty_ = false;
}

// Must not be called from inside Run, whose queued indices would then point at other records.
void CallScheduler::Compact() {
    if (!dirty_) return;
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.alive; }), calls_.end());
    dirty_ = false;
}

} // namespace rf
