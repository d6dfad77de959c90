// The sequence runner: every running sequence of the world, and when each one resumes.
//
//   SeqHandle h = runner.Start(host, Blink(3));   // runs the first step now, up to its first wait
//   runner.Run(false);                           // the frame's sequence pass
//   runner.Run(true);                            // the end-of-frame pass, after rendering
//
// The world owns one runner and calls it; game code starts and stops sequences through its
// behaviours (sequence.hpp). The runner owns the coroutine frames: a record per sequence, kept in
// start order, holding the host (the behaviour it runs on) and the code owner (the behaviour whose
// member it is, if any). When they run:
//  - WaitGame: in the sequence pass of the first later frame whose game time has reached the wake
//    time; never while the time scale is 0.
//  - WaitReal: the same on real time, so it runs on while the game is paused.
//  - NextFrame: in the next frame's sequence pass.
//  - EndOfFrame: in the end-of-frame pass of the frame it was entered in (a sequence that enters it
//    while that pass runs waits for the next frame's).
//  - WaitLoad: in the sequence pass of the first later frame in which the load is done.
// Sequences resume in start order; ones started during a pass wait for the next. A sequence may
// stop itself or others: a running one is freed once it is suspended again.
#pragma once

#include "platform/sequence.hpp"
#include "platform/time_state.hpp"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace rf {

class Behaviour;

class SequenceRunner {
public:
    // Reads the world's clocks; never writes them.
    explicit SequenceRunner(const TimeState& time) : time_(time) {}
    ~SequenceRunner();
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    // An empty handle when the host's object is inactive (logged once) or seq is empty.
    SeqHandle Start(Behaviour* host, Sequence seq);
    bool Running(uint64_t id) const;
    void Stop(uint64_t id);
    void StopHostedBy(Behaviour* host);
    size_t RunningCount() const;

    // The frame's sequence pass (game, real, next-frame and load waits), or with endOfFrame the
    // end-of-frame pass.
    void Run(bool endOfFrame);
    // Called by the awaitables as a sequence suspends: records what it waits for and when.
    void EnterWait(Sequence::promise_type& p, WaitKind kind, double amount);
    // These behaviours are being destroyed: the sequences they host or own end.
    void StopInvolving(const std::unordered_set<Behaviour*>& dead);
    // The scene goes: every sequence with it, frames freed at once.
    void Clear();
    // End of frame: frees the records of sequences that ended.
    void Compact();

private:
    struct SeqRec {
        uint64_t id = 0;
        Sequence::Handle h;
        Behaviour* host = nullptr;
        Behaviour* owner = nullptr;
        bool running = false;
        bool stopped = false;
    };

    void Resume(SeqRec& r);
    void Kill(SeqRec& r);
    SeqRec* FindRec(uint64_t id);

    const TimeState& time_;
    std::vector<SeqRec> seqs_; // ascending ids
    uint64_t nextSeqId_ = 1;
    uint64_t waitStamp_ = 0; // orders wait entries: end-of-frame waits entered after the pass began wait
    bool dirty_ = false;     // some record ended since the last compaction
};

} // namespace rf
