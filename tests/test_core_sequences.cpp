// Sequences: when each kind of wait resumes, who hosts a sequence and what ends it. The dash,
// the typewriter, the cooldown timers and the boss patterns are all sequences; stopping them
// from inside themselves is where lifetime faults would hide, so these also run under ASan.
#include "core_fixture.hpp"

namespace rf::coretest {
namespace {

// Hosts sequences; its member sequences journal "<object>.<tag><step>".
class SeqHost : public Recorder {
public:
    SeqHandle h;

    Sequence Steps(std::string tag, int n) {
        for (int i = 1; i <= n; ++i) {
            Note(Tag(tag + std::to_string(i)));
            co_await NextFrame();
        }
    }
    Sequence Blink() { return Steps("blink", 3); }
    Sequence EveryFrame() {
        for (;;) {
            Note(Tag("step"));
            co_await EndOfFrame();
        }
    }
    Sequence BlinkN(int n) { return Steps("blinkN", n); }

    // Stops itself in its second step by one of four means; a third step must never run.
    enum class How { Handle, StopAll, HideSelf, HideParent };
    Sequence StopsItself(How how) {
        Note(Tag("first"));
        co_await NextFrame();
        Note(Tag("second"));
        switch (how) {
        case How::Handle: h.Stop(); break;
        case How::StopAll: StopAllSequences(); break;
        case How::HideSelf: gameObject()->SetActive(false); break;
        case How::HideParent: gameObject()->parent()->SetActive(false); break;
        }
        std::string local = "still in the second step"; // the step runs to its next wait
        Note(Tag(local.substr(0, 5)));
        co_await NextFrame();
        Note(Tag("third"));
    }
    // Stops every sequence of its host before its first wait.
    Sequence StopsAtOnce() {
        Note(Tag("first"));
        StopAllSequences();
        co_await NextFrame();
        Note(Tag("second"));
    }
};
RF_CLASS_NAMED(SeqHost, "CoreSeqHost") {
    c.Seq("Blink", &SeqHost::Blink).Seq("BlinkN", &SeqHost::BlinkN).Seq("EveryFrame", &SeqHost::EveryFrame);
}

// The class whose code a sequence is, while another behaviour runs it (a gun's pattern run by
// the boss's controller).
class Gun : public Recorder {
public:
    Sequence Pattern() {
        for (int i = 1;; ++i) {
            Note(Tag("shot") + std::to_string(i));
            co_await NextFrame();
        }
    }
};
RF_CLASS_NAMED(Gun, "CoreGun") {}

class CoreSequence : public CoreWorld {
protected:
    SeqHost* Host(const char* name = "H", GameObject* parent = nullptr) {
        return Add<SeqHost>(w.CreateObject(name, parent));
    }
};

TEST_F(CoreSequence, FirstStepRunsBeforeStartReturns) {
    auto* h = Host();
    SeqHandle s = h->StartSequence(h->Blink());
    EXPECT_EQ(CountOf("H.blink1"), 1);
    EXPECT_EQ(CountOf("H.blink2"), 0);
    EXPECT_TRUE(s.Running());
    Frames(5);
    EXPECT_EQ(CountOf("H.blink3"), 1);
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(w.RunningSequenceCount(), 0u);
}

TEST_F(CoreSequence, StartedByNameWithAndWithoutArgument) {
    // Data, animation events and buttons start sequences by name; a missing argument reads as zero.
    auto* h = Host();
    EXPECT_TRUE(h->StartSequence("Blink").Running());
    EXPECT_TRUE(h->Call("BlinkN", Value{2}));
    h->StartSequence("BlinkN");
    EXPECT_FALSE(h->StartSequence("NoSuchSequence").Running());
    Frames(4);
    EXPECT_EQ(CountOf("H.blink3"), 1);
    EXPECT_EQ(CountOf("H.blinkN2"), 1);
    EXPECT_EQ(CountOf("H.blinkN3"), 0);
}

// ---- when waits resume ----

// Journals "resumed" once a wait of the given kind is over.
Sequence WaitThenNote(WaitKind kind, double seconds) {
    switch (kind) {
    case WaitKind::Game: co_await WaitGame(seconds); break;
    case WaitKind::Real: co_await WaitReal(seconds); break;
    default: co_await NextFrame(); break;
    }
    Note("resumed");
}

struct WaitCase {
    const char* name;
    WaitKind kind;
    double seconds;
    float scale;
    int resumeFrame; // the frame whose sequence pass runs the step after the wait
};

class CoreSequenceWait : public CoreSequence, public ::testing::WithParamInterface<WaitCase> {};

// Entered in a per-frame hook of frame 1; after a behaviour that updates later in the same pass.
TEST_P(CoreSequenceWait, ResumesAfterEveryPerFrameHookOfItsFrame) {
    const WaitCase& c = GetParam();
    auto* a = Host("A");
    auto* b = Host("B");
    a->journalUpdates = b->journalUpdates = true;
    a->onUpdate = [&c](Recorder& self) {
        if (self.updates == 1) self.StartSequence(WaitThenNote(c.kind, c.seconds));
    };
    w.SetTimeScale(c.scale);
    Frames(c.resumeFrame + 1);
    const auto resumed = EntriesOf("resumed");
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].frame, uint64_t(c.resumeFrame));
    // in its frame, after both per-frame hooks
    const auto lines = Lines([](const std::string& s) { return s == "resumed" || s.ends_with(".update"); });
    const size_t at = size_t(std::find(lines.begin(), lines.end(), "resumed") - lines.begin());
    ASSERT_GE(at, 2u);
    EXPECT_EQ(lines[at - 2], "A.update");
    EXPECT_EQ(lines[at - 1], "B.update");
}

INSTANTIATE_TEST_SUITE_P(CoreWaits, CoreSequenceWait,
                         ::testing::Values(WaitCase{"NextFrame", WaitKind::Frame, 0, 1, 2},
                                           // "wait one frame (a wait of 0 s)"
                                           WaitCase{"GameZero", WaitKind::Game, 0, 1, 2},
                                           WaitCase{"NextFrameWhilePaused", WaitKind::Frame, 0, 0, 2},
                                           WaitCase{"RealZeroWhilePaused", WaitKind::Real, 0, 0, 2},
                                           // 0.05 s in frames of 1/60 s: three frames on, whatever the scale
                                           WaitCase{"RealWhilePaused", WaitKind::Real, 0.05, 0, 4},
                                           WaitCase{"RealInSlowMotion", WaitKind::Real, 0.05, 0.001f, 4},
                                           WaitCase{"GameAtHalfSpeed", WaitKind::Game, 0.05, 0.5f, 7}),
                         [](const ::testing::TestParamInfo<WaitCase>& i) { return std::string(i.param.name); });

TEST_F(CoreSequence, GameWaitAtScaleOneThousandthTakesAThousandSeconds) {
    // The death slow motion: one game second at 0.001 in frames of 1/60 s.
    auto* h = Host();
    w.SetTimeScale(0.001f);
    auto seq = []() -> Sequence {
        co_await WaitGame(1);
        Note("resumed");
    };
    h->StartSequence(seq());
    RunUntilReal(999);
    EXPECT_EQ(CountOf("resumed"), 0);
    RunUntilReal(1001);
    const auto r = EntriesOf("resumed");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0].real, 1000.0, 2 * kFrame);
}

TEST_F(CoreSequence, GameWaitNeverResumesAtScaleZero) {
    auto* h = Host();
    auto seq = []() -> Sequence {
        co_await WaitGame(0.1);
        Note("resumed");
    };
    h->StartSequence(seq());
    w.SetTimeScale(0);
    RunUntilReal(10);
    EXPECT_EQ(CountOf("resumed"), 0);
    w.SetTimeScale(1);
    RunUntilReal(10.2);
    EXPECT_EQ(CountOf("resumed"), 1);
}

struct EofCase {
    const char* name;
    bool fromClick; // else from a per-frame hook
};
class CoreSequenceEndOfFrame : public CoreSequence, public ::testing::WithParamInterface<EofCase> {};

// "step; wait for the end of the frame" in a loop: two steps in the frame it starts, one after.
TEST_P(CoreSequenceEndOfFrame, LoopRunsTwoStepsInItsFirstFrameThenOnePerFrame) {
    auto* h = Host();
    if (GetParam().fromClick) {
        auto* button = Add<Button>(w.CreateObject("Go"));
        button->onClick.push_back(UIBinding{h->gameObject(), "CoreSeqHost", "EveryFrame", {}, false});
        w.QueueClick("Go");
    } else {
        h->onUpdate = [](Recorder& self) {
            auto& host = static_cast<SeqHost&>(self);
            if (self.updates == 1) host.StartSequence(host.EveryFrame());
        };
    }
    std::vector<int> perFrame;
    for (int f = 0; f < 4; ++f) {
        const int before = CountOf("H.step");
        w.Frame(kFrame);
        perFrame.push_back(CountOf("H.step") - before);
    }
    EXPECT_EQ(perFrame, (std::vector<int>{2, 1, 1, 1}));
}
INSTANTIATE_TEST_SUITE_P(CoreStarts, CoreSequenceEndOfFrame,
                         ::testing::Values(EofCase{"PerFrameHook", false}, EofCase{"Click", true}),
                         [](const ::testing::TestParamInfo<EofCase>& i) { return std::string(i.param.name); });

TEST_F(CoreSequence, WaitsOverInOnePassResumeInStartOrder) {
    auto* h = Host();
    auto wait = [](double s, std::string tag) -> Sequence {
        co_await WaitGame(s);
        Note(tag);
    };
    h->StartSequence(wait(0.3, "long"));
    h->StartSequence(wait(0.1, "short"));
    w.Frame(1.0 / 3);
    EXPECT_EQ(Lines([](const std::string& s) { return s == "long" || s == "short"; }),
              (std::vector<std::string>{"long", "short"}));
}

// ---- what ends a sequence ----

TEST_F(CoreSequence, GoesOnWhileItsHostIsDisabled) {
    auto* h = Host();
    h->StartSequence(h->Blink());
    h->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(CountOf("H.blink3"), 1);
    // and a disabled behaviour can have new ones started on it
    EXPECT_TRUE(h->StartSequence(h->Blink()).Running());
}

struct EndCase {
    const char* name;
    std::function<void(GameObject* host, GameObject* parent)> act;
    bool ends;
};
class CoreSequenceEnd : public CoreSequence, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CoreSequenceEnd, HostObjectInactiveEndsItAndNothingElseOfTheseDoes) {
    GameObject* parent = w.CreateObject("P");
    auto* h = Host("H", parent);
    h->StartSequence(h->Steps("s", 100));
    Frames(2);
    GetParam().act(h->gameObject(), parent);
    const int before = CountOf("H.s3") + CountOf("H.s4") + CountOf("H.s5");
    Frames(3);
    // shown again, it does not come back
    h->gameObject()->SetActive(true);
    parent->SetActive(true);
    h->SetEnabled(true);
    Frames(2);
    const bool ran = CountOf("H.s3") + CountOf("H.s4") + CountOf("H.s5") > before;
    EXPECT_EQ(ran, !GetParam().ends);
    EXPECT_EQ(w.RunningSequenceCount(), GetParam().ends ? 0u : 1u);
}
INSTANTIATE_TEST_SUITE_P(
    CoreEnds, CoreSequenceEnd,
    ::testing::Values(EndCase{"HostDeactivated", [](GameObject* o, GameObject*) { o->SetActive(false); }, true},
                      EndCase{"ParentDeactivated", [](GameObject*, GameObject* p) { p->SetActive(false); }, true},
                      EndCase{"HostDisabled", [](GameObject* o, GameObject*) { o->Get<SeqHost>()->SetEnabled(false); },
                              false},
                      EndCase{"MovedUnderAHiddenParent",
                              [](GameObject* o, GameObject* p) {
                                  GameObject* hidden = CurrentWorld().CreateObject("Hidden");
                                  hidden->SetActive(false);
                                  o->SetParent(hidden);
                              },
                              true}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

struct SelfStopCase {
    const char* name;
    SeqHost::How how;
};
class CoreSequenceSelfStop : public CoreSequence, public ::testing::WithParamInterface<SelfStopCase> {};

TEST_P(CoreSequenceSelfStop, NoLaterStepAndTheFrameIsFreed) {
    GameObject* parent = w.CreateObject("P");
    auto* h = Host("H", parent);
    h->h = h->StartSequence(h->StopsItself(GetParam().how));
    Frames(4);
    EXPECT_EQ(CountOf("H.first"), 1);
    EXPECT_EQ(CountOf("H.second"), 1);
    EXPECT_EQ(CountOf("H.still"), 1);
    EXPECT_EQ(CountOf("H.third"), 0);
    EXPECT_FALSE(h->h.Running());
    EXPECT_EQ(w.RunningSequenceCount(), 0u);
    // stopping the finished handle again does nothing
    h->StopSequence(h->h);
    EXPECT_EQ(h->h.id, 0u);
}
INSTANTIATE_TEST_SUITE_P(CoreWays, CoreSequenceSelfStop,
                         ::testing::Values(SelfStopCase{"ByHandle", SeqHost::How::Handle},
                                           SelfStopCase{"ByHostStopAll", SeqHost::How::StopAll},
                                           SelfStopCase{"ByHidingItsHost", SeqHost::How::HideSelf},
                                           SelfStopCase{"ByHidingItsHostsParent", SeqHost::How::HideParent}),
                         [](const ::testing::TestParamInfo<SelfStopCase>& i) { return std::string(i.param.name); });

TEST_F(CoreSequence, StopsItselfBeforeItsFirstWait) {
    auto* h = Host();
    SeqHandle s = h->StartSequence(h->StopsAtOnce());
    EXPECT_FALSE(s.Running());
    Frames(2);
    EXPECT_EQ(CountOf("H.first"), 1);
    EXPECT_EQ(CountOf("H.second"), 0);
}

TEST_F(CoreSequence, StoppedByTheSequenceItStarted) {
    // A flight started from a throw stops the throw (its caller, still mid-step).
    auto* h = Host();
    auto inner = [h]() -> Sequence {
        h->StopSequence(h->h);
        Note("inner");
        co_await NextFrame();
        Note("inner again");
    };
    auto outer = [h, inner]() -> Sequence {
        Note("outer");
        co_await NextFrame();
        h->StartSequence(inner());
        Note("outer, same step");
        co_await NextFrame();
        Note("outer later");
    };
    h->h = h->StartSequence(outer());
    Frames(3);
    EXPECT_EQ(Lines([](const std::string& s) { return s.starts_with("outer") || s.starts_with("inner"); }),
              (std::vector<std::string>{"outer", "inner", "outer, same step", "inner again"}));
    EXPECT_EQ(w.RunningSequenceCount(), 0u);
}

TEST_F(CoreSequence, StartingOnAnInactiveObjectStartsNothing) {
    auto* h = Add<SeqHost>(MakeInactive("H"));
    SeqHandle s = h->StartSequence(h->Blink());
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(CountOf("H.blink1"), 0);
    EXPECT_TRUE(LogContains("inactive"));
    // a disable hook starting one: its object is already inactive in the hierarchy
    auto* g = Host("G");
    g->onDisable = [](Recorder& self) {
        static_cast<SeqHost&>(self).StartSequence(static_cast<SeqHost&>(self).Blink());
    };
    g->gameObject()->SetActive(false);
    EXPECT_EQ(CountOf("G.blink1"), 0);
    EXPECT_EQ(w.RunningSequenceCount(), 0u);
}

// ---- run by another behaviour ----

class CoreSequenceRunBy : public CoreSequence {
protected:
    Gun* gun = nullptr;
    SeqHost* boss = nullptr;
    SeqHandle s;
    void SetUp() override {
        gun = Add<Gun>(w.CreateObject("Gun"));
        boss = Host("Boss");
        s = boss->StartSequence(gun->Pattern()); // the gun's code, hosted by the boss
        Frames(1);
    }
    int Shots() const {
        int n = 0;
        for (const Entry& e : Journal()) n += e.what.starts_with("Gun.shot");
        return n;
    }
};

TEST_F(CoreSequenceRunBy, StoppingTheCodeOwnersSequencesLeavesIt) {
    gun->StopAllSequences();
    gun->gameObject()->SetActive(false); // the gun's object hidden: not the host
    const int before = Shots();
    Frames(2);
    EXPECT_EQ(Shots(), before + 2);
    EXPECT_TRUE(s.Running());
}

TEST_F(CoreSequenceRunBy, TheHostsStopAllEndsIt) {
    boss->StopAllSequences();
    const int before = Shots();
    Frames(2);
    EXPECT_EQ(Shots(), before);
    EXPECT_FALSE(s.Running());
}

TEST_F(CoreSequenceRunBy, ItsHandleStopsItFromAnyBehaviour) {
    gun->StopSequence(s);
    const int before = Shots();
    Frames(2);
    EXPECT_EQ(Shots(), before);
}

TEST_F(CoreSequenceRunBy, TheHostObjectHiddenEndsIt) {
    boss->gameObject()->SetActive(false);
    const int before = Shots();
    Frames(2);
    EXPECT_EQ(Shots(), before);
}

struct DestroyCase {
    const char* name;
    bool destroyOwner; // else the host
};
class CoreSequenceRunByDestroy : public CoreSequenceRunBy, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(CoreSequenceRunByDestroy, EndsWithTheOwnerOrTheHost) {
    // Its code belongs to the gun: once the gun is gone the sequence cannot go on safely.
    w.Destroy(GetParam().destroyOwner ? gun->gameObject() : boss->gameObject());
    Frames(1);
    const int before = Shots();
    Frames(3);
    EXPECT_EQ(Shots(), before);
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(w.RunningSequenceCount(), 0u);
}
INSTANTIATE_TEST_SUITE_P(CoreDestroyed, CoreSequenceRunByDestroy,
                         ::testing::Values(DestroyCase{"CodeOwner", true}, DestroyCase{"Host", false}),
                         [](const ::testing::TestParamInfo<DestroyCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace rf::coretest
