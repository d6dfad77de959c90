// The sequence runner and the parts of the awaitables that need the world.
#include "platform/sequence_runner.hpp"

#include "platform/log.hpp"
#include "platform/scene_loader.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <exception>

namespace rf {

// ---- the awaitables' side ----

void Sequence::promise_type::unhandled_exception() {
    Log("a sequence threw an exception; the game's logic must not throw");
    std::terminate();
}

void detail::EnterWait(Sequence::promise_type& p, WaitKind kind, double amount) {
    // Needs a current world: the pointer is used unchecked, unlike in SeqHandle's methods.
    World::Current()->sequenceRunner().EnterWait(p, kind, amount);
}

// With no operation, or one already done, the sequence goes on without suspending, so no pass goes
// by.
bool WaitLoad::await_ready() const noexcept { return !op || op->isDone; }
void WaitLoad::await_suspend(Sequence::Handle h) const {
    // For a child this is the root's promise, the one Run reads, so the operation must be stored
    // there too.
    Sequence::promise_type& waiter = detail::Waiter(h);
    detail::EnterWait(waiter, WaitKind::Load, 0);
    waiter.load = op;
}

bool SeqHandle::Running() const {
    World* w = World::Current();
    // Id 0 marks an empty handle; the runner's ids start at 1.
    return id && w && w->SequenceRunning(id);
}
void SeqHandle::Stop() {
    if (World* w = World::Current(); id && w) w->StopSequence(id);
}

// ---- the runner ----

SequenceRunner::~SequenceRunner() { Clear(); }

void SequenceRunner::EnterWait(Sequence::promise_type& p, WaitKind kind, double amount) {
    p.wait = kind;
    p.enteredFrame = time_.frame;
    p.stamp = ++waitStamp_;
    // A negative amount counts as 0, which still waits for a later frame because Run compares
    // enteredFrame.
    amount = std::max(0.0, amount);
    if (kind == WaitKind::Game) p.wakeAt = time_.gameTime + amount;
    if (kind == WaitKind::Real) p.wakeAt = time_.realTime + amount;
}

SeqHandle SequenceRunner::Start(Behaviour* host, Sequence seq) {
    if (!seq) return {};
    // On refusal seq still owns the frame, so it is freed on return without having run a step.
    if (!host || !host->gameObject() || !host->gameObject()->activeInHierarchy()) {
        LogOnce((host ? host->className() : std::string("?")) +
                ": a sequence cannot start while its object is inactive");
        return {};
    }
    SeqRec r;
    r.id = nextSeqId_++;
    // From here the record owns the frame, and Kill or Clear must destroy it.
    r.h = seq.Release();
    r.host = host;
    r.owner = r.h.promise().codeOwner;
    // Ids only grow and records are appended, which keeps seqs_ sorted for FindRec's binary
    // search.
    seqs_.push_back(r);
    const uint64_t id = r.id;
    // the first step runs now, up to its first wait
    Resume(seqs_.back());
    dirty_ = true;
    // The sequence may already have ended in its first step; the handle then reports not running.
    return SeqHandle{id};
}

SequenceRunner::SeqRec* SequenceRunner::FindRec(uint64_t id) {
    // An ended record is still found until Compact removes it, so callers must check its h.
    auto it = std::lower_bound(seqs_.begin(), seqs_.end(), id, [](const SeqRec& r, uint64_t v) { return r.id < v; });
    return it == seqs_.end() || it->id != id ? nullptr : &*it;
}

void SequenceRunner::Resume(SeqRec& rec) {
    // Copied first, because rec dangles if the step starts a sequence and seqs_ reallocates.
    const uint64_t id = rec.id;
    Sequence::Handle h = rec.h;
    rec.running = true;
    h.promise().wait = WaitKind::None;
    h.promise().ResumePoint().resume(); // the awaited child that entered the wait, if any
    // seqs_ may have grown while it ran: find the record again
    SeqRec* r = FindRec(id);
    if (!r) return;
    r->running = false;
    // h is the root: a child that returns hands over to its parent inside the same resume call, so
    // done() holds only when the whole chain has finished.
    if (h.done() || r->stopped) Kill(*r);
}

void SequenceRunner::Kill(SeqRec& r) {
    // Destroying the root's frame also destroys the ChildAwait in it, and with it any awaited
    // child's frame. The record itself stays, so loops over seqs_ keep their indices.
    if (r.h) r.h.destroy();
    r.h = {};
    r.host = r.owner = nullptr;
    dirty_ = true;
}

bool SequenceRunner::Running(uint64_t id) const {
    const SeqRec* r = const_cast<SequenceRunner*>(this)->FindRec(id);
    return r && r->h && !r->stopped;
}

void SequenceRunner::Stop(uint64_t id) {
    SeqRec* r = FindRec(id);
    if (!r || !r->h) return;
    if (r->running) r->stopped = true; // freed once it is suspended again
    else Kill(*r);
}

void SequenceRunner::StopHostedBy(Behaviour* host) {
    for (size_t i = 0; i < seqs_.size(); ++i)
        if (seqs_[i].h && seqs_[i].host == host) Stop(seqs_[i].id);
}

void SequenceRunner::StopInvolving(const std::unordered_set<Behaviour*>& dead) {
    for (size_t i = 0; i < seqs_.size(); ++i)
        if (seqs_[i].h && (dead.count(seqs_[i].host) || dead.count(seqs_[i].owner))) Stop(seqs_[i].id);
}

size_t SequenceRunner::RunningCount() const {
    size_t n = 0;
    for (auto& r : seqs_)
        if (r.h && !r.stopped) ++n;
    return n;
}

void SequenceRunner::Run(bool endOfFrame) {
    const uint64_t stampLimit = waitStamp_;
    const uint64_t frame = time_.frame;
    // Records started during the pass are appended; they entered their waits this frame.
    const size_t count = seqs_.size();
    for (size_t i = 0; i < count && i < seqs_.size(); ++i) {
        SeqRec& r = seqs_[i];
        if (!r.h || r.running || r.stopped) continue;
        auto& p = r.h.promise();
        bool wake = false;
        if (endOfFrame) {
            // If the stamp is 7 when the pass begins, a wait entered during it gets 8 and is left
            // for the next frame's pass.
            wake = p.wait == WaitKind::EndOfFrame && p.stamp <= stampLimit;
        } else {
            switch (p.wait) {
            case WaitKind::Game:
                // WaitGame(0.2) entered at game time 5.0 sets wakeAt to 5.2: a frame at 5.1 leaves
                // it waiting, one at 5.2 wakes it.
                wake = time_.frameScale > 0 && p.enteredFrame != frame && time_.gameTime + kTimeSlack >= p.wakeAt;
                break;
            case WaitKind::Real: wake = p.enteredFrame != frame && time_.realTime + kTimeSlack >= p.wakeAt; break;
            case WaitKind::Frame: wake = p.enteredFrame != frame; break;
            case WaitKind::Load: wake = p.load && p.load->isDone && p.enteredFrame != frame; break;
            default: break;
            }
        }
        if (wake) Resume(seqs_[i]);
    }
}

void SequenceRunner::Clear() {
    for (auto& r : seqs_)
        if (r.h) {
            r.h.destroy();
            r.h = {};
        }
    // nextSeqId_ is not reset, so handles from before cannot match later sequences.
    seqs_.clear();
    dirty_ = false;
}

void SequenceRunner::Compact() {
    if (!dirty_) return;
    // remove_if keeps the remaining order, which both start order and FindRec rely on.
    seqs_.erase(std::remove_if(seqs_.begin(), seqs_.end(), [](const SeqRec& r) { return !r.h; }), seqs_.end());
    dirty_ = false;
}

} // namespace rf
