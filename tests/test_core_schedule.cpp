// The frame, its clocks and the scheduled calls: what runs in which frame, at which game time, and
// what time scale 0, slow motion and long frames do to it. Boss timers, the phase score counter
// and the volley spawners all hang on these rules.
#include "core_fixture.hpp"

#include <cmath>

namespace rf::coretest {
namespace {

// A target for scheduled calls. Tick and Tock journal themselves and run an optional action.
class SchedTarget : public Recorder {
public:
    int ticks = 0, tocks = 0;
    std::function<void(SchedTarget&)> onTick, onTock;
    void Tick() {
        ++ticks;
        Note(Tag("Tick"));
        if (onTick) onTick(*this);
    }
    void Tock() {
        ++tocks;
        Note(Tag("Tock"));
        if (onTock) onTock(*this);
    }
    void Aim(int) { Note(Tag("Aim")); }
};
RF_CLASS_NAMED(SchedTarget, "CoreSchedTarget") {
    c.Op("Tick", &SchedTarget::Tick).Op("Tock", &SchedTarget::Tock).Op("Aim", &SchedTarget::Aim);
}

// Journals its first-frame, physics-step and per-frame hooks, and a sequence step, for the frame order.
class OrderProbe : public Recorder {
public:
    void Tick() { Note("call"); }
    void OnStart() override { Note("start"); }
    void OnFixedStep() override { Note("fixed"); }
    void OnUpdate() override { Note("update"); }
    Sequence Waits() {
        co_await NextFrame();
        Note("sequence");
        co_await EndOfFrame();
        Note("end-of-frame");
    }
};
RF_CLASS_NAMED(OrderProbe, "CoreOrderProbe") { c.Op("Tick", &OrderProbe::Tick); }

class CoreSchedule : public CoreWorld {
protected:
    SchedTarget* Target(const char* name = "T") { return Add<SchedTarget>(w.CreateObject(name)); }
};

// ---- the frame ----

TEST_F(CoreSchedule, OneFrameRunsItsPassesInOrder) {
    auto* p = Add<OrderProbe>(w.CreateObject("P"));
    p->Schedule("Tick", 0);
    p->StartSequence(p->Waits());
    w.Frame(0.02); // exactly one physics step
    EXPECT_EQ(Lines(), (std::vector<std::string>{"P.create", "P.enable", "start", "fixed", "update", "call", "sequence",
                                                 "end-of-frame"}));
}

TEST_F(CoreSchedule, TimeScaleZeroStopsGameTimeOnly) {
    // The pause panel: the HUD still updates and its buttons work; timers, bullets and game waits stand
    // still.
    auto* t = Target();
    GameObject* button = w.CreateObject("Resume");
    auto* b = Add<Button>(button);
    UIBinding bind;
    bind.target = t->gameObject();
    bind.component = "CoreSchedTarget";
    bind.op = "Tock";
    b->onClick.push_back(bind);

    int gameWaits = 0, nextFrames = 0, endOfFrames = 0;
    auto gameLoop = [&]() -> Sequence {
        for (;;) {
            co_await WaitGame(0);
            ++gameWaits;
        }
    };
    auto frameLoop = [&]() -> Sequence {
        for (;;) {
            co_await NextFrame();
            ++nextFrames;
        }
    };
    auto eofLoop = [&]() -> Sequence {
        for (;;) {
            co_await EndOfFrame();
            ++endOfFrames;
        }
    };
    t->StartSequence(gameLoop());
    t->StartSequence(frameLoop());
    t->StartSequence(eofLoop());
    t->Schedule("Tick", 0);
    t->ScheduleRepeating("Tick", 0, 0.01f);
    GameObject* shot = w.CreateObject("Shot");
    w.Destroy(shot, 0.1f);
    w.SetTimeScale(0);
    w.QueueClick("Resume");
    Frames(10);

    EXPECT_EQ(t->updates, 10);
    EXPECT_EQ(t->fixedSteps, 0);
    EXPECT_EQ(t->ticks, 0);
    EXPECT_EQ(gameWaits, 0);
    EXPECT_EQ(nextFrames, 10);
    EXPECT_EQ(endOfFrames, 10);
    EXPECT_EQ(t->tocks, 1); // the click went through
    EXPECT_EQ(w.Find("Shot"), shot) << "a delayed destroy waits for game time";
    EXPECT_EQ(w.time().gameTime, 0.0);
    EXPECT_EQ(w.time().deltaTime, 0.f);
    EXPECT_FLOAT_EQ(w.time().unscaledDeltaTime, float(kFrame));
    EXPECT_NEAR(w.time().realTime, 10 * kFrame, 1e-9);
}

TEST_F(CoreSchedule, TimeScaleTakesEffectFromTheNextFrame) {
    auto* r = Add<Recorder>(w.CreateObject("R"));
    std::vector<float> dts;
    r->onUpdate = [&](Recorder&) {
        dts.push_back(DeltaTime());
        if (dts.size() == 1) CurrentWorld().SetTimeScale(0.25f);
    };
    Frames(3, 0.1);
    ASSERT_EQ(dts.size(), 3u);
    EXPECT_FLOAT_EQ(dts[0], 0.1f);
    EXPECT_FLOAT_EQ(dts[1], 0.025f);
    EXPECT_FLOAT_EQ(dts[2], 0.025f);
    EXPECT_NEAR(w.time().gameTime, 0.15, 1e-6);
}

struct StallCase {
    float scale;
    float frameTime; // the capped frame time times the scale
    int steps;       // physics steps in that frame, from an empty accumulator
};
class CoreScheduleStall : public CoreSchedule, public ::testing::WithParamInterface<StallCase> {};

TEST_P(CoreScheduleStall, TwoSecondStallIsCappedToAThirdOfASecond) {
    const StallCase c = GetParam();
    auto* r = Add<Recorder>(w.CreateObject("R"));
    w.SetTimeScale(c.scale);
    w.Frame(2.0);
    EXPECT_FLOAT_EQ(w.time().unscaledDeltaTime, 1.f / 3);
    EXPECT_FLOAT_EQ(w.time().deltaTime, c.frameTime);
    EXPECT_EQ(r->fixedSteps, c.steps);
    EXPECT_LE(r->fixedSteps, int((1.0 / 3) / w.time().fixedDeltaTime));
}
INSTANTIATE_TEST_SUITE_P(CoreStall, CoreScheduleStall,
                         ::testing::Values(StallCase{1, 1.f / 3, 16}, StallCase{0.5f, 1.f / 6, 8},
                                           StallCase{0.2f, 1.f / 15, 3}, StallCase{0, 0, 0}));

TEST_F(CoreSchedule, StallsInARowKeepPhysicsWithGameTime) {
    // However long the frames, steps never pile up past what the game clock holds, and no
    // frame runs more than one step over a third of a second's worth.
    auto* r = Add<Recorder>(w.CreateObject("R"));
    int last = 0, most = 0;
    for (int i = 0; i < 30; ++i) {
        w.Frame(i % 3 == 0 ? kFrame : 5.0);
        most = std::max(most, r->fixedSteps - last);
        last = r->fixedSteps;
    }
    EXPECT_LE(most, 17);
    EXPECT_EQ(r->fixedSteps, int(std::floor(w.time().gameTime / 0.02 + 1e-6)));
}

// ---- scheduled calls: when they run ----

TEST_F(CoreSchedule, DelayZeroFromAScheduledCallRunsNextFrame) {
    auto* t = Target();
    t->onTick = [](SchedTarget& self) { self.Schedule("Tock", 0); };
    t->Schedule("Tick", 0);
    Frames(3);
    const auto ticks = EntriesOf("T.Tick"), tocks = EntriesOf("T.Tock");
    ASSERT_EQ(ticks.size(), 1u);
    ASSERT_EQ(tocks.size(), 1u);
    EXPECT_EQ(ticks[0].frame, 1u);
    EXPECT_EQ(tocks[0].frame, 2u);
}

TEST_F(CoreSchedule, DelayZeroFromAPerFrameHookRunsNextFrame) {
    auto* t = Target();
    t->onUpdate = [](Recorder& self) {
        if (self.updates == 1) static_cast<SchedTarget&>(self).Schedule("Tick", 0);
    };
    Frames(3);
    const auto ticks = EntriesOf("T.Tick");
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].frame, 2u);
}

// The phase timer: a score point every second from delayTime on. Counts follow game time
// whatever the frame rate.
class CoreScheduleRepeat : public CoreSchedule, public ::testing::WithParamInterface<double> {};

TEST_P(CoreScheduleRepeat, RepeatEverySecondFromThreeCountedUntilTenAndAHalf) {
    const double dt = GetParam();
    auto* t = Target();
    t->ScheduleRepeating("Tick", 3, 1);
    RunUntilGame(10.5, dt);
    const auto runs = EntriesOf("T.Tick");
    ASSERT_EQ(runs.size(), 8u);
    for (size_t k = 0; k < runs.size(); ++k) {
        // each occurrence in the first frame that reaches it: no drift over the run
        EXPECT_GE(runs[k].game, 3.0 + double(k) - 1e-6) << k;
        EXPECT_LT(runs[k].game, 3.0 + double(k) + dt) << k;
    }
}
INSTANTIATE_TEST_SUITE_P(CoreFrameTimes, CoreScheduleRepeat,
                         ::testing::Values(1.0 / 60, 1.0 / 30, 1.0 / 144, 0.1, 0.3));

TEST_F(CoreSchedule, NothingRunsAtScaleZeroAndEverythingResumesAfter) {
    auto* t = Target();
    t->Schedule("Tick", 0.5f);
    t->ScheduleRepeating("Tock", 0.25f, 0.25f);
    w.SetTimeScale(0);
    RunUntilReal(5);
    EXPECT_EQ(t->ticks, 0);
    EXPECT_EQ(t->tocks, 0);
    EXPECT_TRUE(t->IsScheduled("Tick"));

    w.SetTimeScale(1);
    RunUntilGame(1.0);
    EXPECT_EQ(t->ticks, 1);
    EXPECT_EQ(t->tocks, 4);
    const auto tick = EntriesOf("T.Tick");
    ASSERT_EQ(tick.size(), 1u);
    EXPECT_NEAR(tick[0].real, 5.5, kFrame + 1e-6);
}

struct SlowCase {
    float scale;
    float delay;
    double realExpected;
};
class CoreScheduleSlow : public CoreSchedule, public ::testing::WithParamInterface<SlowCase> {};

TEST_P(CoreScheduleSlow, DelayStretchesWithTheScale) {
    const SlowCase c = GetParam();
    auto* t = Target();
    w.SetTimeScale(c.scale);
    t->Schedule("Tick", c.delay);
    while (t->ticks == 0 && w.time().realTime < c.realExpected * 2 + 1) w.Frame(kFrame);
    const auto runs = EntriesOf("T.Tick");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_GE(runs[0].real, c.realExpected - 1e-6);
    EXPECT_LT(runs[0].real, c.realExpected + kFrame + 1e-6);
}
// The boss-hit slow motion: 0.5 s of game time is 2.5 s of real time at 0.2.
INSTANTIATE_TEST_SUITE_P(CoreScales, CoreScheduleSlow,
                         ::testing::Values(SlowCase{0.2f, 0.5f, 2.5}, SlowCase{1, 0.5f, 0.5}, SlowCase{0.5f, 2, 4}));

// A frame is capped at a third of a second, so "one 0.7 s frame" gives the game a third of a
// second: only the occurrences inside it run in that pass; the rest of the 0.7 s never happened.
struct LongFrameCase {
    double realFrame;
    float period;   // first occurrence after one period
    int runsInPass; // in the long frame's pass
};
class CoreScheduleLongFrame : public CoreSchedule, public ::testing::WithParamInterface<LongFrameCase> {};

TEST_P(CoreScheduleLongFrame, EveryOccurrenceInsideTheFrameRunsOnceInItsPass) {
    const LongFrameCase c = GetParam();
    auto* t = Target();
    t->ScheduleRepeating("Tick", c.period, c.period);
    w.Frame(c.realFrame);
    EXPECT_NEAR(w.time().gameTime, 1.0 / 3, 1e-9);
    EXPECT_EQ(t->ticks, c.runsInPass);
    for (const Entry& e : EntriesOf("T.Tick")) EXPECT_EQ(e.frame, 1u);
    // Later frames add the occurrences that fall in them, one each: no burst to make up the cut.
    Frames(1, c.period);
    EXPECT_EQ(t->ticks, c.runsInPass + 1);
}
INSTANTIATE_TEST_SUITE_P(CorePeriods, CoreScheduleLongFrame,
                         ::testing::Values(LongFrameCase{0.7, 0.2f, 1}, LongFrameCase{0.7, 0.1f, 3},
                                           LongFrameCase{1.0 / 3, 0.1f, 3}, LongFrameCase{0.7, 0.05f, 6}));

TEST_F(CoreSchedule, CallsDueInOnePassRunByDueTimeThenSchedulingOrder) {
    // A stop asked for at 0.3 s, then a volley every 0.1 s: the stop and the third volley fall
    // due together (0.3 and 0.1 + 2 * 0.1 differ only in the last bits), so the stop, scheduled
    // first, runs first.
    auto* u = Target("U");
    u->Schedule("Tick", 0.3f);
    auto* t = Target();
    t->ScheduleRepeating("Tick", 0.1f, 0.1f);
    t->ScheduleRepeating("Tock", 0.15f, 0.15f);
    w.Frame(1.0 / 3);
    EXPECT_EQ(Lines([](const std::string& s) { return s.find(".T") != std::string::npos; }),
              (std::vector<std::string>{"T.Tick", "T.Tock", "T.Tick", "U.Tick", "T.Tick", "T.Tock"}));
}

// ---- scheduled calls: cancelling ----

struct CancelCase {
    const char* name;
    std::function<void(SchedTarget&)> setup;  // before the first frame
    std::function<void(SchedTarget&)> onTick; // inside each Tick
    double seconds;
    int ticks, tocks;
};

class CoreScheduleCancel : public CoreSchedule, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CoreScheduleCancel, Counts) {
    const CancelCase& c = GetParam();
    auto* t = Target();
    t->onTick = c.onTick;
    c.setup(*t);
    RunUntilGame(c.seconds);
    EXPECT_EQ(t->ticks, c.ticks);
    EXPECT_EQ(t->tocks, c.tocks);
}

INSTANTIATE_TEST_SUITE_P(
    CoreCases, CoreScheduleCancel,
    ::testing::Values(
        // a spawner that stops itself after its first wave
        CancelCase{"RepeatCancelsItself", [](SchedTarget& s) { s.ScheduleRepeating("Tick", 0.1f, 0.1f); },
                   [](SchedTarget& s) { s.CancelScheduled("Tick"); }, 1, 1, 0},
        CancelCase{"RepeatCancelsAllItsCalls", [](SchedTarget& s) { s.ScheduleRepeating("Tick", 0.1f, 0.1f); },
                   [](SchedTarget& s) { s.CancelAllScheduled(); }, 1, 1, 0},
        // several occurrences due in one long frame: the cancel still stops the rest of them
        CancelCase{"RepeatCancelsItselfInsideALongFrame",
                   [](SchedTarget& s) { s.ScheduleRepeating("Tick", 0.05f, 0.05f); },
                   [](SchedTarget& s) { s.CancelScheduled("Tick"); }, 0.3, 1, 0},
        CancelCase{"CancelOneNameLeavesTheOther",
                   [](SchedTarget& s) {
                       s.Schedule("Tick", 0.5f);
                       s.Schedule("Tock", 0.5f);
                       s.CancelScheduled("Tick");
                   },
                   {},
                   1,
                   0,
                   1},
        // the stat-up timer: cancel everything, then ask for the continue call
        CancelCase{"CancelAllThenScheduleInOneCall",
                   [](SchedTarget& s) {
                       s.Schedule("Tick", 0.1f);
                       s.Schedule("Tock", 0.2f);
                   },
                   [](SchedTarget& s) {
                       s.CancelAllScheduled();
                       s.Schedule("Tock", 0);
                   },
                   1, 1, 1},
        // two calls due in the same pass: the first cancels the second, which then does not run
        CancelCase{"CancelledByAnEarlierCallOfThePass",
                   [](SchedTarget& s) {
                       s.Schedule("Tick", 0.1f);
                       s.Schedule("Tock", 0.1f);
                   },
                   [](SchedTarget& s) { s.CancelScheduled("Tock"); }, 1, 1, 0},
        CancelCase{"StoppingSequencesLeavesCalls",
                   [](SchedTarget& s) {
                       s.Schedule("Tick", 0.2f);
                       s.StopAllSequences();
                   },
                   {},
                   1,
                   1,
                   0},
        CancelCase{"PeriodZeroIsRefused", [](SchedTarget& s) { s.ScheduleRepeating("Tick", 0.1f, 0); }, {}, 1, 0, 0}),
    [](const ::testing::TestParamInfo<CancelCase>& i) { return std::string(i.param.name); });

TEST_F(CoreSchedule, CallsRunOnDisabledOrInactiveTargets) {
    // The road's randomiser reactivates its own object from a scheduled call.
    auto* hidden = Target("Hidden");
    auto* off = Target("Off");
    hidden->Schedule("Tick", 0.1f);
    hidden->gameObject()->SetActive(false);
    off->Schedule("Tick", 0.1f);
    off->SetEnabled(false);
    GameObject* parent = w.CreateObject("Parent");
    auto* under = Target("Under");
    under->gameObject()->SetParent(parent);
    under->ScheduleRepeating("Tick", 0.1f, 0.1f);
    parent->SetActive(false);
    RunUntilGame(0.55);
    EXPECT_EQ(hidden->ticks, 1);
    EXPECT_EQ(off->ticks, 1);
    EXPECT_EQ(under->ticks, 5);
}

TEST_F(CoreSchedule, CallsOfADestroyedTargetAreDropped) {
    auto* t = Target();
    t->ScheduleRepeating("Tick", 0.1f, 0.1f);
    t->Schedule("Tock", 2);
    w.Destroy(t->gameObject(), 0.25f);
    RunUntilGame(3);
    EXPECT_EQ(CountOf("T.Tick"), 2);
    EXPECT_EQ(CountOf("T.Tock"), 0);
}

TEST_F(CoreSchedule, UnknownOperationsAndOperationsWithArgumentsAreLoggedNotRun) {
    auto* t = Target();
    t->Schedule("NoSuchThing", 0);
    t->Schedule("Aim", 0); // takes an int: a scheduled call has none to give
    EXPECT_FALSE(t->IsScheduled("NoSuchThing"));
    Frames(3);
    EXPECT_EQ(CountOf("T.Aim"), 0);
    EXPECT_TRUE(LogContains("NoSuchThing"));
    EXPECT_TRUE(LogContains("Aim"));
}

} // namespace
} // namespace rf::coretest
