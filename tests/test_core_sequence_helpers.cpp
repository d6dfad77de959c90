// Sequence helpers and awaited children: the fades, cooldown fills and boss volleys are written
// with them, and the game's timing to the frame depends on which pass each step runs in and on
// a child handing back to its parent in the same pass. Stopping a parent mid-child is where a
// leaked or twice-freed frame would hide, so these also run under ASan.
#include "core_fixture.hpp"

#include "platform/sequence_helpers.hpp"

namespace rf::coretest {
namespace {

class HelperHost : public Recorder {};
RF_CLASS_NAMED(HelperHost, "CoreHelperHost") {}

// Journals "<tag> unwound" when the frame holding it is freed.
struct Unwind {
    std::string tag;
    ~Unwind() { Note(tag + " unwound"); }
};

// Frames of a quarter second: every clock sum below is exact in binary.
constexpr double kQuarter = 0.25;

class CoreHelpers : public CoreWorld {
protected:
    HelperHost* host = nullptr;
    SeqHandle seq;

    CoreHelpers() {
        host = Add<HelperHost>(w.CreateObject("H"));
        Journal().clear();
    }

    // Starts the sequence in frame 1's per-frame hook (where the game starts most of them).
    void StartInFirstUpdate(std::function<Sequence()> make) {
        host->onUpdate = [this, make](Recorder& self) {
            if (self.updates == 1) seq = self.StartSequence(make());
        };
    }
    void QuarterFrames(int n) { Frames(n, kQuarter); }
    // Frames (of the journal) of the lines equal to what.
    static std::vector<uint64_t> FramesOf(std::string_view what) {
        std::vector<uint64_t> out;
        for (const Entry& e : EntriesOf(what)) out.push_back(e.frame);
        return out;
    }
};

// ---- tweens ----

struct TweenCase {
    const char* name;
    float duration;
    Clock clock;
    Pass pass;
    float scale;
    std::vector<uint64_t> stepFrames; // frame of each step; the first is the start's frame
    std::vector<float> progress;
};
class CoreTween : public CoreHelpers, public ::testing::WithParamInterface<TweenCase> {};

TEST_P(CoreTween, StepsAtTheirFramesAndTheLastOneIsExactlyOne) {
    const TweenCase& c = GetParam();
    std::vector<TweenStep> steps;
    std::vector<uint64_t> frames;
    StartInFirstUpdate([&]() -> Sequence {
        return Tween(c.duration, c.clock, c.pass, [&](TweenStep s) {
            steps.push_back(s);
            frames.push_back(w.time().frame);
        });
    });
    w.SetTimeScale(c.scale);
    QuarterFrames(12);
    EXPECT_EQ(frames, c.stepFrames);
    std::vector<float> progress;
    for (const TweenStep& s : steps) progress.push_back(s.progress);
    EXPECT_EQ(progress, c.progress);
    // the steps' times add up to the elapsed time each one reports
    float sum = 0;
    for (const TweenStep& s : steps) {
        sum += s.dt;
        EXPECT_EQ(s.elapsed, sum);
    }
    EXPECT_FALSE(seq.Running());
}

INSTANTIATE_TEST_SUITE_P(
    CoreClocksAndPasses, CoreTween,
    ::testing::Values(
        // two steps in the frame it starts (the per-frame hook, then the end of the frame)
        TweenCase{"GameEndOfFrame", 1, GameClock(), Pass::EndOfFrame, 1, {1, 1, 2, 3}, {0.25f, 0.5f, 0.75f, 1}},
        TweenCase{"GameSequencePass", 1, GameClock(), Pass::Sequences, 1, {1, 2, 3, 4}, {0.25f, 0.5f, 0.75f, 1}},
        // the last step overshoots the duration and still reports 1, not 1.25
        TweenCase{"OvershootClampedToOne", 0.5f, GameClock(), Pass::Sequences, 1, {1, 2}, {0.5f, 1}},
        TweenCase{"GameAtHalfSpeed", 0.5f, GameClock(), Pass::Sequences, 0.5f, {1, 2, 3, 4}, {0.25f, 0.5f, 0.75f, 1}},
        TweenCase{"RealWhilePaused", 1, RealClock(), Pass::EndOfFrame, 0, {1, 1, 2, 3}, {0.25f, 0.5f, 0.75f, 1}},
        TweenCase{"RateRunsTheClockFaster", 1, GameClock(2), Pass::Sequences, 1, {1, 2}, {0.5f, 1}},
        TweenCase{"NoDurationNoStep", 0, GameClock(), Pass::Sequences, 1, {}, {}}),
    [](const ::testing::TestParamInfo<TweenCase>& i) { return std::string(i.param.name); });

TEST_F(CoreHelpers, GameTweenStandsStillAtScaleZeroAndGoesOnAfter) {
    std::vector<float> progress;
    StartInFirstUpdate([&]() -> Sequence {
        return Tween(0.5f, GameClock(), Pass::EndOfFrame, [&](TweenStep s) { progress.push_back(s.progress); });
    });
    w.SetTimeScale(0);
    QuarterFrames(5);
    // every end of frame still steps, at no time
    EXPECT_EQ(progress, std::vector<float>(6, 0.f));
    EXPECT_TRUE(seq.Running());
    w.SetTimeScale(1);
    QuarterFrames(3);
    EXPECT_EQ(progress.back(), 1.f);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 0.5f), 1);
    EXPECT_FALSE(seq.Running());
}

TEST_F(CoreHelpers, CodeAfterATweenRunsAtThePassAfterItsLastStepAheadOfLaterSequences) {
    // As in a loop written out by hand, the last step is followed by its wait. B, started after A,
    // notes every end of frame: A's "after" must come before B's note of that frame, as if the
    // tween's loop were written in A (a child polled from outside would go on a pass later).
    StartInFirstUpdate([this]() -> Sequence {
        return [](HelperHost* h) -> Sequence {
            h->StartSequence([]() -> Sequence {
                for (;;) {
                    co_await EndOfFrame();
                    Note("B");
                }
            }());
            co_await Tween(0.75f, GameClock(), Pass::EndOfFrame, [](TweenStep s) {
                if (s.progress == 1) Note("last step");
            });
            Note("after");
        }(host);
    });
    QuarterFrames(4);
    ASSERT_EQ(FramesOf("last step"), (std::vector<uint64_t>{2}));
    EXPECT_EQ(FramesOf("after"), (std::vector<uint64_t>{3}));
    const auto lines = Lines([](const std::string& s) { return s == "after" || s == "last step" || s == "B"; });
    EXPECT_EQ(lines, (std::vector<std::string>{"B", "last step", "B", "after", "B", "B"}));
}

// ---- volleys ----

struct VolleyCase {
    const char* name;
    int n;
    Clock clock;
    float scale;
    std::vector<uint64_t> shotFrames;
    int endFrame; // frame in which the sequence awaiting the volley goes on (0: not yet)
};
class CoreVolley : public CoreHelpers, public ::testing::WithParamInterface<VolleyCase> {};

TEST_P(CoreVolley, FiresNTimesAndEndsOneDelayAfterTheLast) {
    const VolleyCase& c = GetParam();
    StartInFirstUpdate([c]() -> Sequence {
        return [](VolleyCase v) -> Sequence {
            co_await Volley(v.n, 0.5, v.clock, [](int i) { Note("shot" + std::to_string(i)); });
            Note("end");
        }(c);
    });
    w.SetTimeScale(c.scale);
    QuarterFrames(10);
    std::vector<uint64_t> shots;
    for (const Entry& e : Journal())
        if (e.what.starts_with("shot")) shots.push_back(e.frame);
    EXPECT_EQ(shots, c.shotFrames);
    for (int i = 0; i < int(shots.size()); ++i) EXPECT_EQ(CountOf("shot" + std::to_string(i)), 1);
    EXPECT_EQ(FramesOf("end"), c.endFrame ? std::vector<uint64_t>{uint64_t(c.endFrame)} : std::vector<uint64_t>{});
}

INSTANTIATE_TEST_SUITE_P(CoreCounts, CoreVolley,
                         ::testing::Values(VolleyCase{"ThreeShots", 3, GameClock(), 1, {1, 3, 5}, 7},
                                           VolleyCase{"OneShot", 1, GameClock(), 1, {1}, 3},
                                           // nothing to fire: the awaiting sequence goes on in its first step
                                           VolleyCase{"NoShots", 0, GameClock(), 1, {}, 1},
                                           VolleyCase{"GamePausedAfterTheFirst", 3, GameClock(), 0, {1}, 0},
                                           VolleyCase{"RealWhilePaused", 3, RealClock(), 0, {1, 3, 5}, 7}),
                         [](const ::testing::TestParamInfo<VolleyCase>& i) { return std::string(i.param.name); });

TEST_F(CoreHelpers, VolleyReadsAGivenDelayAtEachWait) {
    // Patterns share one gap; a pattern started later changes the waits of those still firing.
    float gap = 0.5f;
    StartInFirstUpdate([&]() -> Sequence {
        return Volley(
            4, [&gap] { return gap; }, GameClock(),
            [&gap](int i) {
                Note("shot");
                if (i == 1) gap = 0.25f;
            });
    });
    QuarterFrames(10);
    EXPECT_EQ(FramesOf("shot"), (std::vector<uint64_t>{1, 3, 4, 5}));
}

// ---- awaited children ----

TEST_F(CoreHelpers, NestedChildrenRunInTheParentsRecord) {
    auto grandchild = []() -> Sequence {
        Note("grandchild");
        co_await WaitGame(0.5);
        Note("grandchild done");
    };
    auto child = [grandchild]() -> Sequence {
        Note("child");
        co_await grandchild();
        co_await NextFrame();
        Note("child done");
    };
    auto parent = [child]() -> Sequence {
        co_await child();
        Note("parent done");
    };
    seq = host->StartSequence(parent());
    // the first steps of all three ran before the start returned, under one record
    EXPECT_EQ(Lines(), (std::vector<std::string>{"child", "grandchild"}));
    EXPECT_EQ(w.RunningSequenceCount(), 1u);
    QuarterFrames(4);
    EXPECT_EQ(FramesOf("grandchild done"), (std::vector<uint64_t>{2}));
    EXPECT_EQ(FramesOf("child done"), (std::vector<uint64_t>{3}));
    EXPECT_EQ(FramesOf("parent done"), (std::vector<uint64_t>{3}));
    EXPECT_FALSE(seq.Running());
}

TEST_F(CoreHelpers, ChildWithoutAWaitReturnsWithinTheParentsStep) {
    auto child = []() -> Sequence {
        Note("child");
        co_return;
    };
    auto parent = [child]() -> Sequence {
        co_await child();
        co_await Sequence{}; // an empty one is over at once
        Note("parent");
        co_await NextFrame();
    };
    host->StartSequence(parent());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"child", "parent"}));
}

struct ParentEndCase {
    const char* name;
    std::function<void(HelperHost&, SeqHandle&)> end; // from outside, after the first frame
    bool childStopsIt;                                // else the child stops its host's sequences itself
};
class CoreChildEnd : public CoreHelpers, public ::testing::WithParamInterface<ParentEndCase> {};

TEST_P(CoreChildEnd, ChildEndsWithItsParentAndBothFramesAreFreedChildFirst) {
    const ParentEndCase& c = GetParam();
    auto child = [](HelperHost* h, bool stopsIt) -> Sequence {
        Unwind u{"child"};
        for (int i = 1;; ++i) {
            Note("child step");
            if (stopsIt && i == 2) {
                h->StopAllSequences();
                Note("child goes on to its wait");
            }
            co_await NextFrame();
        }
    };
    auto parent = [child](HelperHost* h, bool stopsIt) -> Sequence {
        Unwind u{"parent"};
        co_await child(h, stopsIt);
        Note("parent after child");
    };
    seq = host->StartSequence(parent(host, c.childStopsIt));
    QuarterFrames(1);
    if (c.end) c.end(*host, seq);
    QuarterFrames(4);
    EXPECT_EQ(CountOf("child step"), 2);
    EXPECT_EQ(CountOf("child goes on to its wait"), c.childStopsIt ? 1 : 0);
    EXPECT_EQ(CountOf("parent after child"), 0);
    EXPECT_EQ(Lines([](const std::string& s) { return s.ends_with("unwound"); }),
              (std::vector<std::string>{"child unwound", "parent unwound"}));
    EXPECT_FALSE(seq.Running());
    EXPECT_EQ(w.RunningSequenceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    CoreEnds, CoreChildEnd,
    ::testing::Values(ParentEndCase{"ParentsHandle", [](HelperHost&, SeqHandle& s) { s.Stop(); }, false},
                      ParentEndCase{"HostsStopAll", [](HelperHost& h, SeqHandle&) { h.StopAllSequences(); }, false},
                      ParentEndCase{"HostHidden", [](HelperHost& h, SeqHandle&) { h.gameObject()->SetActive(false); },
                                    false},
                      ParentEndCase{"ChildStopsItsHost", {}, true}),
    [](const ::testing::TestParamInfo<ParentEndCase>& i) { return std::string(i.param.name); });

TEST_F(CoreHelpers, StepReturningFalseEndsTheTweenInItsOwnPass) {
    // An eased move that ends when it lands, and a fade whose panel is gone: the awaiting
    // sequence goes on in the pass of that step.
    int steps = 0;
    seq = host->StartSequence([](int* count) -> Sequence {
        co_await Tween(kUntilDone, GameClock(), Pass::Sequences, [count](TweenStep s) {
            EXPECT_EQ(s.progress, 0.f);
            return ++*count < 3;
        });
        Note("after");
    }(&steps));
    QuarterFrames(4);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(FramesOf("after"), (std::vector<uint64_t>{2}));
}

TEST_F(CoreHelpers, StoppingATweenMidwayStopsItsSteps) {
    int steps = 0;
    seq = host->StartSequence(Tween(10, GameClock(), Pass::Sequences, [&steps](TweenStep) { ++steps; }));
    QuarterFrames(2);
    seq.Stop();
    QuarterFrames(2);
    EXPECT_EQ(steps, 3);
}

} // namespace
} // namespace rf::coretest
