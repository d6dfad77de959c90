// Tests for animation clips/controllers: loading, transitions, triggers, events and pose writes.
#include "platform/animation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#ifndef RINGFIRE_DATA_DIR
// Applies only when the build does not set the data folder; the path is then relative to the
// directory the tests are run from.
#define RINGFIRE_DATA_DIR "data"
#endif

namespace rf {
namespace {

namespace fs = std::filesystem;

// Stands in for an object with a few named descendants; remembers what the animator did to them.
struct RecordingSink : AnimSink {
    // A path's position in this list is the target number stored with each write. The empty path
    // is the animated object itself, and "Lamp" and "Hinge/Lamp" are separate targets because
    // whole paths are compared.
    std::vector<std::string> paths{"", "Body", "Lamp", "Hinge", "Hinge/Lamp"};
    struct Written {
        int target;
        AnimProperty property;
        Vec4 value;
    };
    // Grows over every update until a test clears it, so a test that counts the writes of one
    // update has to clear it first.
    std::vector<Written> writes;
    std::vector<std::pair<std::string, Value>> events;

    // Linear search by full path; -1 means the object has no such descendant.
    int Find(const std::string& path) const {
        for (size_t i = 0; i < paths.size(); ++i)
            if (paths[i] == path) return static_cast<int>(i);
        return -1;
    }
    // Tracks whose path is not in the list are dropped silently, so the number of writes counts
    // resolved tracks only.
    void Write(const AnimClip& clip, size_t track, const Vec4& value) override {
        const AnimTrack& t = clip.tracks[track];
        if (const int target = Find(t.path); target >= 0) writes.push_back({target, t.property, value});
    }
    void Event(const std::string& name, const Value& arg) override { events.emplace_back(name, arg); }

    // Most recent value written to path/property, if any.
    std::optional<Vec4> Last(const std::string& path, AnimProperty property) const {
        // Searches from the newest write backwards, so a value from an earlier update can still be
        // returned if the latest one did not touch this property. An unknown path gives target -1,
        // which no stored write carries, so the result is empty.
        const int target = Find(path);
        for (auto it = writes.rbegin(); it != writes.rend(); ++it)
            if (it->target == target && it->property == property) return it->value;
        return std::nullopt;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.first);
        return names;
    }
    size_t Count(const std::string& name) const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : events) n += e.first == name;
        return n;
    }
};

// Parses a controller from text, without a file. A parse error is recorded as a test failure but
// does not stop the caller, which gets null; that is why the tests assert the pointer before using
// it.
std::shared_ptr<const AnimController> MakeController(const std::string& json) {
    std::string error;
    auto c = ParseController(json, "inline.controller.json", ".", error);
    if (!c) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    // The controller is shared as const, so several animators can run from one copy. Each
    // AnimatorRuntime keeps its own state and parameter values, which lets the table tests below
    // parse once and start each case fresh.
    return std::make_shared<const AnimController>(std::move(*c));
}

// A controller with one state "A" playing the given inline clip and a clipless state "B".
std::shared_ptr<const AnimController> OneClip(const std::string& clipJson, const std::string& extraTransitions = "") {
    // The clip text is pasted in as a JSON value, so it may be an object or the word null for a
    // state without a clip. The extra transitions land inside the array brackets and need commas
    // between them if there are several.
    return MakeController(R"({"entry":"A","states":{"A":{"clip":)" + clipJson + R"(},"B":{}},"transitions":[)" +
                          extraTransitions + "]}");
}

// The assertion leaves only this helper, so the calling test goes on to its next check. It also
// keeps the loop from reading an empty optional. Components may differ by 1e-4 to allow for float
// interpolation.
void ExpectVec(const std::optional<Vec4>& got, const Vec4& want, const std::string& what) {
    ASSERT_TRUE(got.has_value()) << what << ": never written";
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((*got)[i], want[i], 1e-4f) << what << " component " << i;
}

// A folder of its own for each instance, removed with it. The two random numbers in the name keep
// test processes running side by side from sharing files.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        m_path = fs::temp_directory_path() / ("rf_anim_test_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_path);
    }
    ~TempDir() {
        // Taking an error code makes removal report trouble without throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    // Creates missing parent folders first, so a name like "clips/walk.clip.json" works. The
    // stream is a temporary and closes at the end of its statement, so the file is complete before
    // its path is returned.
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path p = m_path / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }
    // Only forms the path and creates nothing, so it can also name a file that is meant to be
    // missing.
    std::string Path(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// ---------------------------------------------------------------------------------------------

TEST(AnimExampleDoor, OpensPlaysAndClosesAtTheEnd) {
    std::string error;
    auto loaded = LoadController(RINGFIRE_DATA_DIR "/anim/example_door.controller.json", error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->name, "example_door");
    EXPECT_EQ(loaded->clips.size(), 2u); // the inline closed pose and the open clip file
    // The name and clip count are checked above because the move leaves the loaded controller's
    // contents unspecified.
    auto controller = std::make_shared<const AnimController>(std::move(*loaded));

    AnimatorRuntime anim(controller);
    RecordingSink sink;
    // The first update enters the entry state and already writes its pose, even though no
    // transition has fired.
    anim.Update(0.1f, sink);
    EXPECT_EQ(anim.CurrentState(), "Closed");
    ExpectVec(sink.Last("Hinge", AnimProperty::LocalEuler), Vec4(0), "closed hinge");

    anim.SetBool("open", true);
    // The transition is decided at the start of the update and the whole step then counts for the
    // new state, so the state time is 0.25 and not 0. The hinge turns 90 degrees in one second,
    // hence 22.5 here.
    anim.Update(0.25f, sink);
    EXPECT_EQ(anim.CurrentState(), "Open");
    EXPECT_FLOAT_EQ(anim.StateTime(), 0.25f);
    ExpectVec(sink.Last("Hinge", AnimProperty::LocalEuler), Vec4(0, 22.5f, 0, 0), "hinge at 0.25s");
    ExpectVec(sink.Last("Hinge/Lamp", AnimProperty::Active), Vec4(0), "lamp off before 0.5s");
    // Asserted, not just expected, because the next line reads the first event.
    ASSERT_EQ(sink.EventNames(), std::vector<std::string>{"DoorCreak"});
    EXPECT_EQ(sink.events[0].second, Value(std::string("hinge_creak")));

    // Closing is only allowed once the door has swung all the way.
    anim.SetBool("open", false);
    // State time reaches 0.5, short of the end, so the cleared "open" has no effect yet. The
    // lamp's active key lies exactly at 0.5 and already counts.
    anim.Update(0.25f, sink);
    EXPECT_EQ(anim.CurrentState(), "Open");
    ExpectVec(sink.Last("Hinge/Lamp", AnimProperty::Active), Vec4(1, 0, 0, 0), "lamp on at 0.5s");
    ExpectVec(sink.Last("Hinge/Lamp", AnimProperty::Color), Vec4(1, 0, 0, 1), "rgb key is opaque");
    // The update that reaches 1.0 still ends in Open, because the exit was tested against the time
    // before the step, 0.5. The final pose is therefore written once before the door closes.
    anim.Update(0.5f, sink);
    EXPECT_EQ(anim.CurrentState(), "Open");
    ExpectVec(sink.Last("Hinge", AnimProperty::LocalEuler), Vec4(0, 90, 0, 0), "fully open");
    ExpectVec(sink.Last("Hinge/Lamp", AnimProperty::Color), Vec4(0, 1, 0, 0.5f), "end colour");
    EXPECT_EQ(sink.EventNames(), (std::vector<std::string>{"DoorCreak", "DoorOpened"}));
    // Now the state time before the step is 1.0, so the closing transition is allowed.
    anim.Update(0.1f, sink);
    EXPECT_EQ(anim.CurrentState(), "Closed");

    // A locked door ignores "open".
    anim.SetInt("locks", 1);
    anim.SetBool("open", true);
    anim.Update(0.1f, sink);
    EXPECT_EQ(anim.CurrentState(), "Closed");
}

TEST(AnimParameters, KindsDefaultsAndUnknownNames) {
    // A parameter can be given as a bare kind, which starts at zero or false, or as an object with
    // a default. Both forms are used here.
    auto c = MakeController(R"({
        "parameters": {"open":"bool", "hp":{"type":"int","default":3}, "speed":{"type":"float","default":1.5},
                       "armed":{"type":"bool","default":true}, "hit":"trigger"},
        "entry":"Idle", "states":{"Idle":{}}})");
    ASSERT_TRUE(c);
    AnimatorRuntime anim(c);
    EXPECT_EQ(anim.GetInt("hp"), 3);
    EXPECT_FLOAT_EQ(anim.GetFloat("speed"), 1.5f);
    EXPECT_TRUE(anim.GetBool("armed"));
    // A trigger can be read through GetBool, which is how the later tests see whether it is still
    // pending.
    EXPECT_FALSE(anim.GetBool("hit"));

    anim.SetBool("open", true);
    anim.SetInt("hp", -2);
    anim.SetFloat("speed", 0.25f);
    anim.SetTrigger("hit");
    EXPECT_TRUE(anim.GetBool("open"));
    EXPECT_EQ(anim.GetInt("hp"), -2);
    EXPECT_FLOAT_EQ(anim.GetFloat("speed"), 0.25f);
    EXPECT_TRUE(anim.GetBool("hit"));

    // Unknown names and writes of the wrong kind change nothing and read as zero.
    anim.SetBool("nope", true);
    // Each of these would show if kinds were converted: "hp" would become 9 and "open" would turn
    // false. The checks below expect -2 and true instead.
    anim.SetFloat("hp", 9.f);
    anim.SetInt("open", 0);
    anim.SetTrigger("open");
    EXPECT_FALSE(anim.HasParameter("nope"));
    EXPECT_TRUE(anim.HasParameter("hp"));
    EXPECT_FALSE(anim.GetBool("nope"));
    EXPECT_EQ(anim.GetInt("nope"), 0);
    EXPECT_EQ(anim.GetInt("speed"), 0);
    EXPECT_EQ(anim.GetInt("hp"), -2);
    EXPECT_TRUE(anim.GetBool("open"));
}

TEST(AnimParameters, NullControllerIsInert) {
    AnimatorRuntime anim(nullptr);
    RecordingSink sink;
    anim.SetBool("x", true);
    // Without a controller there is no state to enter, so a full second of time must produce
    // neither a state name nor a write.
    anim.Update(1.f, sink);
    EXPECT_EQ(anim.CurrentState(), "");
    EXPECT_FALSE(anim.HasParameter("x"));
    EXPECT_TRUE(sink.writes.empty());
}

// ---------------------------------------------------------------------------------------------
// Triggers

enum class Op { Trigger, Reset, Guard, Unguard, Flee, Update };
// A step of a trigger scenario. An Update step needs expectState, since it is compared with the
// current state; the other steps only change parameters and leave it null.
struct Step {
    Op op;
    const char* expectState = nullptr; // checked after Update steps
};
// After the steps have run, hurtEntries is compared with the number of HurtStart events and
// stillSet with the trigger's value. The state name alone could not tell staying in Hurt from
// entering it again.
struct TriggerCase {
    const char* name;
    std::vector<Step> steps;
    size_t hurtEntries;
    bool stillSet;
};

// The transition into Hurt may re-enter Hurt, so a trigger that was not consumed would fire it
// again on the next update. The clip is 10 seconds long and the steps are 0.1, so it does not wrap
// and add events of its own.
TEST(AnimTriggers, ConsumedOnceAndResetCancels) {
    // "Hurt" announces each entry with an event at time 0, so re-entries are counted exactly.
    auto c = MakeController(R"({
        "parameters": {"hurt":"trigger", "guard":"bool", "flee":"bool"},
        "entry": "Idle",
        "states": {"Idle":{}, "Flee":{},
                   "Hurt":{"clip":{"length":10,"loop":true,"events":[{"time":0,"name":"HurtStart"}]}}},
        "transitions": [
            {"from":"any", "to":"Hurt", "conditions":[["hurt","trigger"],["guard","false"]], "canTransitionToSelf":true},
            {"from":"Idle", "to":"Flee", "conditions":[["flee"]]}
        ]})");
    ASSERT_TRUE(c);
    const Step U_Idle{Op::Update, "Idle"}, U_Hurt{Op::Update, "Hurt"}, U_Flee{Op::Update, "Flee"};
    // In the blocked case the guard makes the transition fail, so the trigger waits through two
    // updates and fires on the first one after the guard drops. In the Flee case the guard stays
    // up and a transition without the trigger is taken, so the trigger must still be set at the
    // end.
    const TriggerCase cases[] = {
        {"consumed by the transition it fires", {{Op::Trigger}, U_Hurt, U_Hurt, U_Hurt}, 1, false},
        {"setting twice is still one trigger", {{Op::Trigger}, {Op::Trigger}, U_Hurt, U_Hurt}, 1, false},
        {"reset cancels", {{Op::Trigger}, {Op::Reset}, U_Idle, U_Idle}, 0, false},
        {"waits while the transition is blocked",
         {{Op::Guard}, {Op::Trigger}, U_Idle, U_Idle, {Op::Unguard}, U_Hurt, U_Hurt},
         1,
         false},
        {"another transition firing leaves it set", {{Op::Guard}, {Op::Trigger}, {Op::Flee}, U_Flee, U_Flee}, 0, true},
        {"set again re-enters", {{Op::Trigger}, U_Hurt, {Op::Trigger}, U_Hurt, U_Hurt}, 2, false},
    };
    for (const TriggerCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The parsed controller is shared, but each case gets a new animator, so triggers and
        // bools left by one case cannot reach the next.
        AnimatorRuntime anim(c);
        RecordingSink sink;
        for (size_t i = 0; i < tc.steps.size(); ++i) {
            switch (tc.steps[i].op) {
            case Op::Trigger: anim.SetTrigger("hurt"); break;
            case Op::Reset: anim.ResetTrigger("hurt"); break;
            case Op::Guard: anim.SetBool("guard", true); break;
            case Op::Unguard: anim.SetBool("guard", false); break;
            case Op::Flee: anim.SetBool("flee", true); break;
            case Op::Update:
                anim.Update(0.1f, sink);
                EXPECT_EQ(anim.CurrentState(), tc.steps[i].expectState) << "after step " << i;
                break;
            }
        }
        EXPECT_EQ(sink.Count("HurtStart"), tc.hurtEntries);
        // Checked after the last step, so a trigger that fired its transition but was not cleared
        // fails here even if the states were right.
        EXPECT_EQ(anim.GetBool("hurt"), tc.stillSet);
    }
}

// ---------------------------------------------------------------------------------------------
// Transitions

TEST(AnimTransitions, RestartKeepsParametersAndReevaluates) {
    auto c = MakeController(R"({
        "parameters": {"open":"bool"},
        "entry": "Idle",
        "states": {"Idle":{"clip":{"length":1,"loop":true,"events":[{"time":0,"name":"IdleStart"}]}},
                   "Open":{"clip":{"length":1,"events":[{"time":0,"name":"OpenStart"}]}}},
        "transitions": [{"from":"Idle","to":"Open","conditions":[["open","true"]]},
                        {"from":"Open","to":"Idle","conditions":[["open","false"]]}]})");
    ASSERT_TRUE(c);
    AnimatorRuntime anim(c);
    RecordingSink sink;
    // Enters Idle and fires its event once, which sets the count that the later checks build on.
    anim.Update(0.3f, sink);
    ASSERT_EQ(sink.EventNames(), std::vector<std::string>{"IdleStart"});

    // Deactivated, told to open while inactive, then activated again: straight into Open.
    anim.SetBool("open", true);
    // Goes back to the entry state at time 0 but keeps the parameters, so "open" is still true for
    // the next decision.
    anim.Restart();
    EXPECT_EQ(anim.CurrentState(), "Idle");
    EXPECT_EQ(anim.StateTime(), 0.f);
    EXPECT_TRUE(anim.GetBool("open"));
    anim.Update(0.f, sink); // still paused: nothing is decided yet
    EXPECT_EQ(anim.CurrentState(), "Idle");
    // The transition is tested before Idle has played anything, so Idle's event at time 0 does not
    // fire a second time. The full 0.2 goes to Open.
    anim.Update(0.2f, sink);
    EXPECT_EQ(anim.CurrentState(), "Open");
    EXPECT_FLOAT_EQ(anim.StateTime(), 0.2f);
    EXPECT_EQ(sink.EventNames(), (std::vector<std::string>{"IdleStart", "OpenStart"}));

    // Restarting with "open" cleared plays Idle from the top again.
    anim.SetBool("open", false);
    anim.Restart();
    // With "open" false nothing leads away from Idle, so it is really entered this time and its
    // event fires again, making two in all.
    anim.Update(0.2f, sink);
    EXPECT_EQ(anim.CurrentState(), "Idle");
    EXPECT_EQ(sink.Count("IdleStart"), 2u);
}

TEST(AnimTransitions, IntEqualsPicksTheMatchingState) {
    auto c = MakeController(R"({
        "parameters": {"attack":{"type":"int","default":7}},
        "entry": "Idle",
        "states": {"Idle":{}, "Zero":{}, "One":{}, "Two":{}, "Minus":{}},
        "transitions": [{"from":"Idle","to":"Zero","conditions":[["attack","equals",0]]},
                        {"from":"Idle","to":"One","conditions":[["attack","equals",1]]},
                        {"from":"Idle","to":"Two","conditions":[["attack","equals",2]]},
                        {"from":"Idle","to":"Minus","conditions":[["attack","equals",-1]]}]})");
    ASSERT_TRUE(c);
    // Covers zero and a negative number as well as ordinary values. 3 matches no transition and
    // has to leave the animator in Idle.
    const std::pair<int, const char*> cases[] = {{0, "Zero"}, {1, "One"}, {2, "Two"}, {-1, "Minus"}, {3, "Idle"}};
    for (auto [value, state] : cases) {
        // The target states have no way back to Idle, so each value needs a new animator. Its
        // first update runs with the default 7 and shows that no transition fires by accident.
        AnimatorRuntime anim(c);
        RecordingSink sink;
        anim.Update(0.1f, sink);
        ASSERT_EQ(anim.CurrentState(), "Idle") << "default 7 matches nothing";
        anim.SetInt("attack", value);
        anim.Update(0.1f, sink);
        EXPECT_EQ(anim.CurrentState(), state) << "attack = " << value;
    }
}

TEST(AnimTransitions, ConditionTests) {
    // One condition and one parameter value. All values are stored as float and converted to the
    // parameter's kind before use.
    struct Case {
        const char* kind;
        const char* test; // JSON tail of the condition after the parameter name
        float value;      // set as bool (!= 0), int or float according to kind
        bool holds;
    };
    // The pairs sit on and just beyond each limit, because the comparisons are strict: 2 is not
    // greater than 2, but 3 is; -0.5 is not less than -0.5, but -0.6 is.
    const Case cases[] = {
        {"bool", R"("true")", 1, true},
        {"bool", R"("true")", 0, false},
        {"bool", R"("false")", 0, true},
        {"bool", R"("false")", 1, false},
        {"int", R"("notEquals",2)", 2, false},
        {"int", R"("notEquals",2)", 3, true},
        {"int", R"("greater",2)", 2, false},
        {"int", R"("greater",2)", 3, true},
        {"int", R"("less",2)", 2, false},
        {"int", R"("less",-2)", -3, true},
        {"float", R"("greater",0.5)", 0.5f, false},
        {"float", R"("greater",0.5)", 0.51f, true},
        {"float", R"("less",-0.5)", -0.5f, false},
        {"float", R"("less",-0.5)", -0.6f, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.kind) + " " + tc.test + " with " + std::to_string(tc.value));
        // Joins the pieces into one condition. For an int with "greater",2 the result is
        // conditions [["p","greater",2]] on the only transition, from Idle to Go.
        auto c = MakeController(std::string(R"({"parameters":{"p":")") + tc.kind +
                                R"("},"entry":"Idle","states":{"Idle":{},"Go":{}},)" +
                                R"("transitions":[{"from":"Idle","to":"Go","conditions":[["p",)" + tc.test + "]]}]}");
        ASSERT_TRUE(c);
        AnimatorRuntime anim(c);
        // The setter has to match the parameter's kind, since a write of another kind is ignored
        // and the case would then test the default value.
        if (std::string(tc.kind) == "bool") anim.SetBool("p", tc.value != 0);
        else if (std::string(tc.kind) == "int") anim.SetInt("p", static_cast<int>(tc.value));
        else anim.SetFloat("p", tc.value);
        RecordingSink sink;
        anim.Update(0.1f, sink);
        EXPECT_EQ(anim.CurrentState(), tc.holds ? "Go" : "Idle");
    }
}

TEST(AnimTransitions, AnyStateComesFirstAndReentersOnlyWhenAllowed) {
    // The same controller is run twice, differing only in whether the any-state transition may
    // enter Attack from Attack.
    for (bool toSelf : {false, true}) {
        SCOPED_TRACE(toSelf ? "canTransitionToSelf" : "no self transition");
        auto c = MakeController(std::string(R"({
            "parameters": {"go":"bool", "armed":"bool"},
            "entry": "Idle",
            "states": {"Idle":{}, "Walk":{},
                       "Attack":{"clip":{"length":5,"events":[{"time":0,"name":"Swing"}]}}},
            "transitions": [{"from":"Idle","to":"Walk","conditions":[["go"]]},
                            {"from":"any","to":"Attack","conditions":[["go"],["armed"]],
                             "canTransitionToSelf":)") +
                                (toSelf ? "true" : "false") + "}]}");
        ASSERT_TRUE(c);
        AnimatorRuntime anim(c);
        RecordingSink sink;
        anim.SetBool("armed", true);
        // "armed" alone satisfies one of the two conditions on the any-state transition, which is
        // not enough.
        anim.Update(0.1f, sink);
        EXPECT_EQ(anim.CurrentState(), "Idle") << "every condition must hold";
        anim.SetBool("go", true);
        // On the first of these updates both Walk and Attack are possible; Attack wins although it
        // is listed second. If re-entry is allowed, all three updates restart it, giving three
        // Swings and a time of 0.1. If not, it is entered once and runs to 0.3.
        for (int i = 0; i < 3; ++i) anim.Update(0.1f, sink);
        EXPECT_EQ(anim.CurrentState(), "Attack") << "any-state transitions are checked first";
        EXPECT_EQ(sink.Count("Swing"), toSelf ? 3u : 1u);
        EXPECT_NEAR(anim.StateTime(), toSelf ? 0.1f : 0.3f, 1e-5f);
    }
}

TEST(AnimTransitions, ExitTime) {
    // A table of step sizes with the update that should first be in B. Every clip with a length is
    // one second long, so exit times read as seconds here.
    struct Case {
        const char* name;
        const char* clip;
        float exitTime;
        std::vector<float> dts;
        size_t leavesAtUpdate; // 1-based index of the Update that switches to B; 0 = never
    };
    const char* once = R"({"length":1})";
    const char* looping = R"({"length":1,"loop":true})";
    // The exit is tested before time advances, so reaching it in one update means leaving in the
    // next. Steps of 0.9, 0.9 and 0.2 reach 2.0 on the third update and leave on the fourth. Steps
    // of 0.01 leave on update 101 although their sum falls just short, so the test has to tolerate
    // a small shortfall.
    const Case cases[] = {
        {"end of a one-shot", once, 1.0f, {0.5f, 0.5f, 0.1f}, 3},
        // 0.01f is a hair under 0.01, so 100 frames sum to just below the end.
        {"end reached by many small frames", once, 1.0f, std::vector<float>(102, 0.01f), 101},
        {"halfway", once, 0.5f, {0.4f, 0.1f, 0.1f}, 3},
        {"second loop of a looping clip", looping, 2.0f, {0.9f, 0.9f, 0.2f, 0.1f}, 4},
        {"zero: first update", once, 0.0f, {0.1f}, 1},
        {"pause does not count", once, 0.5f, {0.4f, 0.f, 0.f, 0.05f, 0.05f, 0.1f}, 6},
        {"zero-length pose clip is over after one frame", R"({"length":0})", 1.0f, {0.1f, 0.1f}, 2},
        {"a state without a clip counts one second", "null", 1.0f, {0.5f, 0.5f, 0.1f}, 3},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The exit time is the only condition, so the update on which B appears depends on the
        // clock alone.
        auto c = OneClip(tc.clip, R"({"from":"A","to":"B","exitTime":)" + std::to_string(tc.exitTime) + "}");
        ASSERT_TRUE(c);
        AnimatorRuntime anim(c);
        RecordingSink sink;
        size_t left = 0;
        // Stops at the first update that ends in B. If B is not reached, left stays 0, which no
        // row expects, so a missed exit fails the check.
        for (size_t i = 0; i < tc.dts.size() && !left; ++i) {
            anim.Update(tc.dts[i], sink);
            if (anim.CurrentState() == "B") left = i + 1;
        }
        EXPECT_EQ(left, tc.leavesAtUpdate);
    }
}

// ---------------------------------------------------------------------------------------------
// Events

TEST(AnimEvents, FireOncePerCrossing) {
    // A table of clip, step sizes and the exact sequence of event names. Comparing the whole
    // sequence catches events that are missing, repeated or out of order.
    struct Case {
        const char* name;
        const char* clip;
        std::vector<float> dts;
        std::vector<std::string> fired;
    };
    using V = std::vector<std::string>;
    const char* atZero = R"({"length":1,"events":[{"time":0,"name":"a"}]})";
    const char* loopAtZero = R"({"length":1,"loop":true,"events":[{"time":0,"name":"a"}]})";
    const char* loopHalf = R"({"length":1,"loop":true,"events":[{"time":0.5,"name":"a"}]})";
    const char* loop075 = R"({"length":1,"loop":true,"events":[{"time":0.75,"name":"a"}]})";
    // A step fires events after its start up to and including its end, and entering a state also
    // includes time 0. One step of 2.5 loops passes 0.5, 1.5 and 2.5, so three fire; with the
    // event at 0.75 it passes only 0.75 and 1.75. Steps with dt 0 fire nothing, and an event at
    // time 0 waits for the first step that moves time.
    const Case cases[] = {
        {"time 0 fires on entry", atZero, {0.1f, 0.1f, 1.f}, V{"a"}},
        {"a paused entry frame fires nothing", atZero, {0.f}, V{}},
        {"paused frames before entry fire nothing", atZero, {0.f, 0.f, 0.1f}, V{"a"}},
        {"dt 0 fires nothing", loopHalf, {0.4f, 0.f, 0.f, 0.f}, V{}},
        {"looping: once per loop", loopHalf, std::vector<float>(30, 0.1f), V{"a", "a", "a"}},
        {"looping: time 0 again at each wrap", loopAtZero, {0.5f, 0.5f, 0.5f}, V{"a", "a"}},
        {"2.5 loops in one step, event at 0.5", loopHalf, {2.5f}, V{"a", "a", "a"}},
        {"2.5 loops in one step, event at 0.75", loop075, {2.5f}, V{"a", "a"}},
        {"2.5 loops in one step, event at 0", loopAtZero, {2.5f}, V{"a", "a", "a"}},
        {"landing exactly on the event", loopHalf, {0.5f, 0.1f, 0.3f}, V{"a"}},
        {"time order within one step",
         R"({"length":1,"loop":true,"events":[{"time":0.6,"name":"b"},{"time":0.2,"name":"a"}]})",
         {1.5f},
         V{"a", "b", "a"}},
        {"one-shot end event fires once and holds",
         R"({"length":1,"events":[{"time":1,"name":"end"}]})",
         {0.6f, 0.6f, 0.6f, 5.f},
         V{"end"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto c = OneClip(tc.clip);
        ASSERT_TRUE(c);
        AnimatorRuntime anim(c);
        RecordingSink sink;
        // The sink is not cleared between steps, so an event fired in two neighbouring steps would
        // show up twice.
        for (float dt : tc.dts) anim.Update(dt, sink);
        EXPECT_EQ(sink.EventNames(), tc.fired);
    }
}

TEST(AnimEvents, StateSpeedScalesTheClock) {
    auto c = MakeController(R"({"entry":"A","states":{"A":{"speed":0.5,
        "clip":{"length":1,"events":[{"time":0.5,"name":"a"}]}}}})");
    ASSERT_TRUE(c);
    AnimatorRuntime anim(c);
    RecordingSink sink;
    // 0.9 seconds at speed 0.5 is 0.45 of clip time, just before the event. The next 0.2 adds 0.1,
    // reaches 0.55 and crosses it.
    anim.Update(0.9f, sink);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_FLOAT_EQ(anim.StateTime(), 0.45f);
    anim.Update(0.2f, sink);
    EXPECT_EQ(sink.EventNames(), std::vector<std::string>{"a"});
}

TEST(AnimEvents, ArgumentsKeepTheirKind) {
    // All five events share time 0, so this also shows that events at equal times fire in the
    // order they are written.
    auto c = OneClip(R"({"length":1,"events":[
        {"time":0,"name":"none"}, {"time":0,"name":"int","int":-2}, {"time":0,"name":"float","float":2},
        {"time":0,"name":"string","string":"boom"}, {"time":0,"name":"bool","bool":true}]})");
    ASSERT_TRUE(c);
    AnimatorRuntime anim(c);
    RecordingSink sink;
    anim.Update(0.1f, sink);
    // The kind comes from the key in the file, not from how the number looks: "float":2 has to
    // arrive as a float. An event without an argument carries an empty Value.
    const std::vector<std::pair<std::string, Value>> want{{"none", Value{}},
                                                          {"int", Value(-2)},
                                                          {"float", Value(2.f)},
                                                          {"string", Value(std::string("boom"))},
                                                          {"bool", Value(true)}};
    EXPECT_EQ(sink.events, want);
}

// An event handler that restarts the animator must not disturb the rest of that frame's events.
TEST(AnimEvents, HandlerMayRestartTheAnimator) {
    auto c = OneClip(R"({"length":1,"events":[{"time":0.2,"name":"a"},{"time":0.4,"name":"b"}]})");
    ASSERT_TRUE(c);
    AnimatorRuntime anim(c);
    // Records the event first and then restarts the animator from inside the callback, while the
    // update that fired it is still running.
    struct RestartingSink : RecordingSink {
        AnimatorRuntime* anim = nullptr;
        void Event(const std::string& name, const Value& arg) override {
            RecordingSink::Event(name, arg);
            anim->Restart();
        }
    } sink;
    sink.anim = &anim;
    // One step crosses both events. The restart made during "a" must not drop "b", and the time
    // must be 0 afterwards, so the running update may not write its own time back over the
    // restart.
    anim.Update(0.5f, sink);
    EXPECT_EQ(sink.EventNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(anim.StateTime(), 0.f);
}

// ---------------------------------------------------------------------------------------------
// Pose writes

TEST(AnimTracks, SampledLinearlyWithActiveStepped) {
    // Five tracks for four resolvable paths: "Gone" is not in the sink. The colour starts with
    // three components and so gets alpha 1, which lets all four channels fade together to 0.
    auto c = OneClip(R"({"length":2,"tracks":[
        {"path":"Body", "property":"localPosition", "keys":[[0,[0,0,0]],[1,[10,-2,4]],[2,[10,0,0]]]},
        {"path":"Lamp", "property":"active", "keys":[[0,false],[0.5,true],[1.5,false]]},
        {"path":"Lamp", "property":"color", "keys":[[0,[1,1,1]],[2,[0,0,0,0]]]},
        {"path":"", "property":"alpha", "keys":[[1,0.2],[2,1]]},
        {"path":"Gone", "property":"localScale", "keys":[[0,[2,2,2]]]}]})");
    ASSERT_TRUE(c);
    // The expected pose at one moment. Fields are scalars where one number describes the whole
    // value.
    struct Row {
        float time;
        Vec4 position;
        float active;
        float color; // all four channels fade together
        float alpha;
    };
    // At 1.25 the position is a quarter of the way from (10,-2,4) to (10,0,0), giving (10,-1.5,3).
    // Alpha is a quarter of the way from 0.2 to 1, so 0.4, and the colour is 1 - 1.25/2 = 0.375.
    const Row rows[] = {
        {0.25f, {2.5f, -0.5f, 1, 0}, 0, 0.875f, 0.2f}, // alpha clamps before its first key
        {0.5f, {5, -1, 2, 0}, 1, 0.75f, 0.2f},         // active switches exactly on its key
        {1.0f, {10, -2, 4, 0}, 1, 0.5f, 0.2f},         {1.25f, {10, -1.5f, 3, 0}, 1, 0.375f, 0.4f},
        {1.75f, {10, -0.5f, 1, 0}, 0, 0.125f, 0.8f},   {3.0f, {10, 0, 0, 0}, 0, 0, 1}, // one-shot holds its last frame
    };
    AnimatorRuntime anim(c);
    RecordingSink sink;
    float now = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE("t = " + std::to_string(r.time));
        // Emptied before each update so that the count below belongs to this row alone.
        sink.writes.clear();
        // Steps by the difference to the previous row. The times are quarters of a second, so the
        // differences are exact and the playhead lands on each row's time without rounding.
        anim.Update(r.time - now, sink);
        now = r.time;
        EXPECT_EQ(sink.writes.size(), 4u) << "every resolved track is written every update; 'Gone' is skipped";
        ExpectVec(sink.Last("Body", AnimProperty::LocalPosition), r.position, "position");
        ExpectVec(sink.Last("Lamp", AnimProperty::Active), Vec4(r.active, 0, 0, 0), "active");
        ExpectVec(sink.Last("Lamp", AnimProperty::Color), Vec4(r.color), "color");
        ExpectVec(sink.Last("", AnimProperty::Alpha), Vec4(r.alpha, 0, 0, 0), "alpha");
    }
}

TEST(AnimTracks, LoopWrapsPauseHoldsAndClipTakesOverEachFrame) {
    auto c = OneClip(R"({"length":1,"loop":true,"tracks":[
        {"path":"Body","property":"localEuler","keys":[[0,[0,0,0]],[1,[0,0,360]]]}]})");
    ASSERT_TRUE(c);
    AnimatorRuntime anim(c);
    RecordingSink sink;
    // The single loop is passed once, and 0.25 of a full turn gives 90 degrees.
    anim.Update(1.25f, sink);
    ExpectVec(sink.Last("Body", AnimProperty::LocalEuler), Vec4(0, 0, 90, 0), "wrapped to 0.25");

    // The game moves the body, then pauses: the clip still owns the pose but time stands still.
    sink.writes.clear();
    // A step of 0 still writes the pose, so anything that moved the object in between is
    // overruled. State time is 1.25 and not 0.25: it counts on across loops, and only sampling
    // wraps it.
    anim.Update(0.f, sink);
    EXPECT_FLOAT_EQ(anim.StateTime(), 1.25f);
    ExpectVec(sink.Last("Body", AnimProperty::LocalEuler), Vec4(0, 0, 90, 0), "paused pose");
}

// A looping clip's time is the playhead wrapped as fmod wraps it, to the bit: on the multiples of
// the length and either side of them, over hours of play and past where the quick way gives up.
TEST(AnimTracks, LoopTimeIsFmodToTheBit) {
    // The reference value is computed in double and rounded to float last. Just below a multiple
    // of the length it can therefore round up to the length itself, and LocalTime has to give the
    // same. Comparing bytes also tells -0 from 0 and lets NaN match NaN, which == would not.
    auto expectFmod = [](float length, double playhead) {
        AnimClip clip;
        clip.loop = true;
        clip.length = length;
        const float want = static_cast<float>(std::fmod(playhead, static_cast<double>(length)));
        const float got = clip.LocalTime(playhead);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << "length " << length << " playhead " << playhead << ": " << got << " != " << want;
    };
    // Lengths such as 0.1 and 1/3 have no exact binary form, while 0.75 and 1 do, so both rounded
    // and exact multiples are covered.
    const float lengths[] = {0.001f, 0.1f, 1.f / 3, 0.75f, 1.f, 2.5f, 7.3f, 60.f};
    for (float length : lengths) {
        const double l = length;
        for (double k : {0.0, 1.0, 2.0, 3.0, 7.0, 1000.0, 123457.0, 536870911.0, 536870912.0, 1e12}) {
            const double at = k * l;
            // Each multiple is tried together with the nearest doubles on either side, because an
            // error of one rounding step there turns a time near 0 into one near the full length.
            // The multiple 0 is included, and the check below drops the values that are not
            // positive.
            for (double p : {at, std::nextafter(at, 0.0), std::nextafter(at, 1e300), at + l / 2, at + l * 0.999999})
                if (p > 0) expectFmod(length, p);
        }
        // fmod of infinity is NaN, so this passes only if LocalTime gives the same bits.
        expectFmod(length, std::numeric_limits<double>::infinity());
    }
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced with
    // the same standard library.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> exponent(-3, 10);
    std::uniform_real_distribution<float> len(0.001f, 30.f);
    std::uniform_int_distribution<int> loops(1, 100000);
    for (int i = 0; i < 20000; ++i) {
        const float length = len(rng);
        // Drawing the exponent spreads the playheads evenly over magnitudes from 0.001 to 1e10
        // seconds; drawing the time directly would make small values very rare.
        expectFmod(length, std::pow(10.0, exponent(rng)));
        // A whole number of loops, rounded to double, and then the nearest double below it: the
        // two sides of the wrap.
        const double at = loops(rng) * static_cast<double>(length);
        expectFmod(length, at);
        expectFmod(length, std::nextafter(at, 0.0));
    }
}

TEST(AnimTracks, EqualTimeKeysJump) {
    AnimTrack t;
    t.property = AnimProperty::Alpha;
    // Two keys at time 1 make a step. Up to 1 the value runs between two zeros, and at exactly 1
    // the later key already holds, so no sample returns a mix of 0 and 5.
    t.keys = {{0, Vec4(0)}, {1, Vec4(0)}, {1, Vec4(5, 0, 0, 0)}, {2, Vec4(5, 0, 0, 0)}};
    EXPECT_FLOAT_EQ(t.Sample(0.99f).x, 0.f);
    EXPECT_FLOAT_EQ(t.Sample(1.f).x, 5.f);
    EXPECT_FLOAT_EQ(t.Sample(1.5f).x, 5.f);
}

// Short tracks and long ones find the segment around t the same way: on a key its value, between
// two keys their mix, and at a jump (two keys at one time) the later value.
TEST(AnimTracks, EveryKeyCountFindsItsSegment) {
    // Counts around 8 and well above it are included so that a different search for longer tracks
    // would have to agree with the one for short ones.
    for (int n : {2, 3, 7, 8, 9, 12, 24}) {
        SCOPED_TRACE("keys: " + std::to_string(n));
        // Squares do not lie on a straight line, so mixing across the wrong pair of keys gives a
        // visibly different value.
        auto square = [](float i) { return Vec4(i * i, -i, 0, 1); };
        // The jump sits in the middle. With 2 keys it would fall on the last one, where none is
        // added, so that track has no jump.
        const int jumpAt = n / 2;
        AnimTrack track;
        for (int i = 0; i < n; ++i) {
            track.keys.push_back({float(i), square(float(i))});
            // A second key at the same time adds one to the count: n = 7 gives 8 stored keys, with
            // time 3 held twice.
            if (i == jumpAt && i < n - 1) track.keys.push_back({float(i), Vec4(-1)});
        }
        for (int i = 0; i < n; ++i) {
            const bool jump = i == jumpAt && i < n - 1;
            // Both the value on the jump and the mix after it start from the added key, not from
            // the square.
            const Vec4 at = jump ? Vec4(-1) : square(float(i));
            EXPECT_TRUE(track.Sample(float(i)) == at) << "on key " << i;
            if (i < n - 1) {
                // Exact equality is meant: 0.25 is exact in binary and the expected value uses the
                // same mix function, so no tolerance is needed.
                EXPECT_TRUE(track.Sample(i + 0.25f) == glm::mix(at, square(float(i + 1)), 0.25f)) << "after key " << i;
            }
        }
        // Outside the keys the track holds its first or last value and does not extend the line.
        EXPECT_TRUE(track.Sample(-1) == square(0));
        EXPECT_TRUE(track.Sample(float(n)) == square(float(n - 1)));
    }
}

TEST(AnimTracks, BlendMixesTwoClipsByFloat) {
    // Two clips placed at -1 and 1 on one float parameter. The second has a track the first lacks,
    // and each has its own event, so the test can see how tracks combine and whose events fire.
    auto c = MakeController(R"({
        "parameters": {"GoRight":"float"},
        "entry": "Lean",
        "states": {"Lean":{"blend":{"parameter":"GoRight","clips":[
            [-1, {"length":1,"loop":true,"tracks":[{"path":"Body","property":"localEuler","keys":[[0,[0,0,-30]]]}],
                  "events":[{"time":0,"name":"LeftStep"}]}],
            [1,  {"length":1,"loop":true,"tracks":[{"path":"Body","property":"localEuler","keys":[[0,[0,0,30]]]},
                                                   {"path":"Lamp","property":"active","keys":[[0,true]]}],
                  "events":[{"time":0,"name":"RightStep"}]}]]}}}})");
    ASSERT_TRUE(c);
    // At 0.5 the right clip weighs (0.5 + 1) / 2 = 0.75, giving -30 * 0.25 + 30 * 0.75 = 15.
    // Values beyond the ends are clamped, so -3 behaves as -1. Only the heavier clip's event
    // fires, and at an even split the first clip wins.
    const std::tuple<float, float, const char*> cases[] = {{-1, -30, "LeftStep"},
                                                           {-3, -30, "LeftStep"},
                                                           {0, 0, "LeftStep"},
                                                           {0.5f, 15, "RightStep"},
                                                           {2, 30, "RightStep"}};
    for (auto [goRight, roll, step] : cases) {
        SCOPED_TRACE("GoRight = " + std::to_string(goRight));
        AnimatorRuntime anim(c);
        RecordingSink sink;
        anim.SetFloat("GoRight", goRight);
        anim.Update(0.1f, sink);
        ExpectVec(sink.Last("Body", AnimProperty::LocalEuler), Vec4(0, 0, roll, 0), "lean");
        // Holds for every row, even at -1 where the clip with this track has no weight: a track
        // found in only one clip is written at its full value, not faded out.
        ExpectVec(sink.Last("Lamp", AnimProperty::Active), Vec4(1, 0, 0, 0), "track only one side has");
        EXPECT_EQ(sink.EventNames(), std::vector<std::string>{step});
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST(AnimLoading, ClipFilesAreRelativeToTheControllerAndShared) {
    TempDir dir;
    dir.Write("clips/walk.clip.json", R"({"length":1,"loop":true})");
    // The two states spell the same file differently. The paths have to be brought to one form
    // before the lookup, or the clip would be loaded twice and the checks below would find two
    // entries.
    const std::string path = dir.Write("boss.controller.json", R"({
        "entry":"A", "states":{"A":{"clip":"clips/walk.clip.json"}, "B":{"clip":"./clips/../clips/walk.clip.json"}}})");
    std::string error;
    auto c = LoadController(path, error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(c->clips.size(), 1u);
    // The name is the file name without its folder and without ".clip.json".
    EXPECT_EQ(c->clips[0]->name, "walk");
    EXPECT_EQ(c->states[c->FindState("A")].clip, c->states[c->FindState("B")].clip);
}

// Clip files are read straight from their text when they are written plainly; the clip must be
// the one the whole document gives, to the bit, and anything unusual reads as the document reads it.
void ExpectSameClip(const std::optional<AnimClip>& got, const std::optional<AnimClip>& want,
                    const std::string& gotError, const std::string& wantError) {
    // Both readers have to agree on success before anything else is compared; past this point
    // either both clips exist or neither does.
    ASSERT_EQ(got.has_value(), want.has_value()) << gotError << " / " << wantError;
    if (!want) {
        // When both fail, the messages have to be identical too, so the quick reader may not
        // report a fault in its own words.
        EXPECT_EQ(gotError, wantError);
        return;
    }
    // Compares raw bytes, so even a difference in the last bit or in the sign of zero counts. It
    // is used only on floats and vectors of floats, which have no padding.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    EXPECT_EQ(got->name, want->name);
    EXPECT_TRUE(same(got->length, want->length));
    EXPECT_EQ(got->loop, want->loop);
    // Here and for the keys and events, a difference in number stops the comparison, since the
    // loops index both clips by the same positions.
    ASSERT_EQ(got->tracks.size(), want->tracks.size());
    for (size_t t = 0; t < want->tracks.size(); ++t) {
        const AnimTrack &a = got->tracks[t], &b = want->tracks[t];
        EXPECT_EQ(a.path, b.path);
        EXPECT_EQ(a.property, b.property);
        ASSERT_EQ(a.keys.size(), b.keys.size()) << t;
        for (size_t k = 0; k < b.keys.size(); ++k) {
            EXPECT_TRUE(same(a.keys[k].time, b.keys[k].time)) << t << "/" << k;
            EXPECT_TRUE(same(a.keys[k].value, b.keys[k].value)) << t << "/" << k;
        }
    }
    ASSERT_EQ(got->events.size(), want->events.size());
    for (size_t e = 0; e < want->events.size(); ++e) {
        EXPECT_TRUE(same(got->events[e].time, want->events[e].time)) << e;
        EXPECT_EQ(got->events[e].name, want->events[e].name) << e;
        EXPECT_EQ(got->events[e].arg, want->events[e].arg) << e;
    }
}

TEST(AnimLoading, AClipReadFromItsTextIsTheClipItsDocumentGives) {
    std::vector<std::pair<std::string, std::string>> texts;
    // Every clip the game ships is compared, including those in subfolders; controllers and other
    // files are skipped.
    for (const auto& entry : fs::recursive_directory_iterator(RINGFIRE_DATA_DIR "/anim")) {
        if (!entry.path().string().ends_with(".clip.json")) continue;
        std::ifstream in(entry.path());
        texts.emplace_back(entry.path().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Keeps the test from passing on a folder with few or no clips in it.
    ASSERT_GT(texts.size(), 40u);
    // Some of these are accepted and others refused, and the table does not say which: the only
    // demand is that both readers do the same. The events out of time order, two of them at the
    // same time, also require both to settle on one order.
    const char* odd[] = {
        R"({"length": 1, "length": 2})",    // a key twice: the last wins
        R"({"length": 1, "comment": "x"})", // a key the format does not have
        "\xef\xbb\xbf{\"length\": 1}",      // a byte order mark
        R"(// note
           {"length": 2, /* c */ "loop": true, "tracks": [{"property": "alpha", "keys": [[0, 0.5], [1, 1]]}]})",
        R"({"tracks": [{"property": "color", "keys": [[0, [1, 0, 0]], [1, [0, 1, 0, 0.5]]]}], "length": 1})",
        R"({"length": 1, "tracks": [{"path": "A", "property": "active", "keys": [[0, true], [0.5, 0], [1, 2]]}]})",
        R"({"length": 1, "events": [{"time": 0.5, "name": "B", "int": 2}, {"time": 0.5, "name": "A", "bool": false},
                                    {"time": 0.25, "name": "C", "float": 1}, {"time": 1, "name": "D", "string": "s"}]})",
        R"({"length": 1, "events": [{"time": 0.5, "name": "B", "int": 2.5}]})",
        R"({"length": 1, "events": [{"time": 0.5, "name": "B", "int": 2, "bool": true}]})",
        R"({"length": 1, "events": [{"time": 1.5, "name": "Late"}]})",
        R"({"length": 1, "tracks": [{"property": "localScale", "keys": [[0, [1, 1]]]}]})",
        R"({"length": 1, "tracks": [{"property": "localScale", "keys": [[1, [1, 1, 1]], [0, [1, 1, 1]]]}]})",
        R"({"length": 1, "tracks": [{"property": "localScale", "keys": [[0, [1, 1, 1], 3]]}]})",
        R"({"length": 1, "tracks": [{"property": "localScale", "keys": []}]})",
        R"({"length": 1, "tracks": [{"property": "spin", "keys": [[0, 1]]}]})",
        R"({"length": 1e39})",
        R"({"length": 0.0001})",
        R"({"length": 0, "loop": true})",
        R"({"loop": null, "length": 1})",
        R"([1, 2])",
        R"({"length": 1)",
    };
    for (const char* text : odd) texts.emplace_back("odd.clip.json", text);
    for (const auto& [file, text] : texts) {
        SCOPED_TRACE(file + ": " + text.substr(0, 80));
        std::string gotError, wantError;
        // The text goes through both readers under the same file name, so that error messages,
        // which contain it, can be compared directly. Each has its own error string.
        const auto got = ParseClip(text, file, gotError);
        const auto want = ParseClipDocument(text, file, wantError);
        ExpectSameClip(got, want, gotError, wantError);
    }
}

TEST(AnimLoading, ErrorsNameTheFileAndTheFault) {
    // Files to write, the one to load, and the pieces of text its error has to contain. Only the
    // pieces are compared, so the rest of the wording is free to change.
    struct Case {
        const char* label;
        const char* load; // file handed to the loader
        std::vector<std::pair<const char*, const char*>> files;
        std::vector<const char*> mentions;
    };
    // 1e39 is a valid JSON number but above the largest float, about 3.4e38. 1e-30 does fit a
    // float and needs a rule of its own: a step of 0.1 would pass about 1e29 loops, each with an
    // event to fire.
    const Case cases[] = {
        {"missing file", "none.clip.json", {}, {"none.clip.json", "missing"}},
        {"bad JSON",
         "bad.clip.json",
         {{"bad.clip.json", "{\"length\": 1,\n"}},
         {"bad.clip.json", "not valid JSON at line 2"}},
        {"unknown property",
         "p.clip.json",
         {{"p.clip.json", R"({"length":1,"tracks":[{"path":"A","property":"rotation","keys":[[0,[0,0,0]]]}]})"}},
         {"p.clip.json", "tracks[0]", "unknown property 'rotation'"}},
        {"key of the wrong shape",
         "k.clip.json",
         {{"k.clip.json", R"({"length":1,"tracks":[{"property":"localScale","keys":[[0,[1,1]]]}]})"}},
         {"k.clip.json", "keys[0]", "[x,y,z]"}},
        {"keys out of order",
         "o.clip.json",
         {{"o.clip.json", R"({"length":1,"tracks":[{"property":"alpha","keys":[[1,0],[0.5,1]]}]})"}},
         {"o.clip.json", "keys[1]", "time order"}},
        {"event past the end",
         "e.clip.json",
         {{"e.clip.json", R"({"length":1,"events":[{"time":1.5,"name":"late"}]})"}},
         {"e.clip.json", "events[0]", "outside"}},
        {"looping clip without length",
         "z.clip.json",
         {{"z.clip.json", R"({"length":0,"loop":true})"}},
         {"z.clip.json", "length > 0"}},
        // numbers a float cannot hold, and clips too short to play
        {"length beyond float range",
         "big.clip.json",
         {{"big.clip.json", R"({"length":1e39})"}},
         {"big.clip.json", "\"length\"", "float range"}},
        {"key time beyond float range",
         "kt.clip.json",
         {{"kt.clip.json", R"({"length":1,"tracks":[{"property":"alpha","keys":[[-1e39,0]]}]})"}},
         {"kt.clip.json", "keys[0]"}},
        {"key value beyond float range",
         "kv.clip.json",
         {{"kv.clip.json", R"({"length":1,"tracks":[{"property":"localScale","keys":[[0,[1,1e300,1]]]}]})"}},
         {"kv.clip.json", "keys[0]"}},
        {"event time beyond float range",
         "et.clip.json",
         {{"et.clip.json", R"({"length":1,"events":[{"time":1e39,"name":"x"}]})"}},
         {"et.clip.json", "events[0]", "time"}},
        {"looping clip a femtosecond long",
         "tiny.clip.json",
         {{"tiny.clip.json", R"({"length":1e-30,"loop":true,"events":[{"time":0,"name":"E"}]})"}},
         {"tiny.clip.json", "shorter"}},
        {"inline looping clip a femtosecond long",
         "c.controller.json",
         {{"c.controller.json",
           R"({"entry":"A","states":{"A":{"clip":{"length":1e-30,"loop":true,"events":[{"time":0,"name":"E"}]}}}})"}},
         {"c.controller.json", "state 'A'", "shorter"}},
        {"state speed beyond float range",
         "c.controller.json",
         {{"c.controller.json", R"({"entry":"A","states":{"A":{"speed":1e39}}})"}},
         {"c.controller.json", "speed"}},
        {"unknown state in a transition",
         "c.controller.json",
         {{"c.controller.json", R"({"entry":"A","states":{"A":{}},"transitions":[{"from":"A","to":"Nowhere"}]})"}},
         {"c.controller.json", "transitions[0]", "unknown state 'Nowhere'"}},
        {"unknown parameter in a condition",
         "c.controller.json",
         {{"c.controller.json", R"({"parameters":{"open":"bool"},"entry":"A","states":{"A":{},"B":{}},
            "transitions":[{"from":"A","to":"B","conditions":[["opne","true"]]}]})"}},
         {"c.controller.json", "conditions[0]", "unknown parameter 'opne'"}},
        {"test that does not suit the kind",
         "c.controller.json",
         {{"c.controller.json", R"({"parameters":{"open":"bool"},"entry":"A","states":{"A":{},"B":{}},
            "transitions":[{"from":"A","to":"B","conditions":[["open","equals",1]]}]})"}},
         {"c.controller.json", "bool 'open'"}},
        {"unknown parameter type",
         "c.controller.json",
         {{"c.controller.json", R"({"parameters":{"hp":"double"},"entry":"A","states":{"A":{}}})"}},
         {"c.controller.json", "parameter 'hp'", "unknown type 'double'"}},
        {"entry is not a state",
         "c.controller.json",
         {{"c.controller.json", R"({"entry":"Start","states":{"A":{}}})"}},
         {"c.controller.json", "'Start'"}},
        {"missing clip file",
         "c.controller.json",
         {{"c.controller.json", R"({"entry":"A","states":{"A":{"clip":"missing.clip.json"}}})"}},
         {"c.controller.json", "state 'A'", "missing.clip.json", "missing"}},
        {"broken clip file",
         "c.controller.json",
         {{"c.controller.json", R"({"entry":"A","states":{"A":{"clip":"bad.clip.json"}}})"},
          {"bad.clip.json", R"({"length":"long"})"}},
         {"c.controller.json", "bad.clip.json", "length"}},
        {"broken inline clip",
         "c.controller.json",
         {{"c.controller.json",
           R"({"entry":"A","states":{"A":{"clip":{"length":1,"tracks":[{"property":"glow","keys":[[0,1]]}]}}}})"}},
         {"c.controller.json", "state 'A'", "unknown property 'glow'"}},
        {"state named like the any-state",
         "c.controller.json",
         {{"c.controller.json", R"({"entry":"any","states":{"any":{}}})"}},
         {"c.controller.json", "reserved"}},
        {"no states",
         "c.controller.json",
         {{"c.controller.json", R"({"entry":"A","states":{}})"}},
         {"c.controller.json", "states"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.label);
        // A new folder for each case, so the many cases that reuse the name c.controller.json do
        // not find each other's files.
        TempDir dir;
        for (const auto& [name, text] : tc.files) dir.Write(name, text);
        const std::string path = dir.Path(tc.load);
        std::string error;
        // The ending of the file name picks the loader. The two return different types, so each is
        // reduced to whether it holds a value.
        const bool ok = std::string_view(tc.load).ends_with(".controller.json")
                            ? LoadController(path, error).has_value()
                            : LoadClip(path, error).has_value();
        EXPECT_FALSE(ok);
        // A match at position 0 means the message begins with the path that was loaded. For a
        // controller with a broken clip file that is the controller, and the clip is named further
        // on.
        EXPECT_EQ(error.rfind(path, 0), 0u) << "starts with the file: " << error;
        for (const char* m : tc.mentions) EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' in: " << error;
    }
}

} // namespace
} // namespace rf
