// Tests for the merged input state and the headless input scripts.
#include "platform/input.hpp"
#include "platform/input_script.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace rf {
namespace {

// One frame at 60 Hz. Digital axes ease at 3 per second, so each such frame moves a reading by
// 0.05; most expected axis values below follow from that step.
constexpr float kFrame = 1.0f / 60.0f;

// Feeds nothing new between updates, so whatever the caller set beforehand counts as held for all
// n frames. A dt of 0 stands for a frame with the clock stopped.
void Frames(Input& in, int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) in.Update(dt);
}

// ---------------------------------------------------------------- axes

struct AxisCase {
    const char* what;
    // Runs once, before the first update, so a case describes a state that is held and not a
    // sequence of changes.
    std::function<void(Input&)> feed;
    int frames;
    float dt;
    // Compared within 1e-5, because easing adds up many float steps. The raw value below is a
    // plain -1, 0 or 1 and is compared exactly.
    float smoothed;
    float raw;
};

class AxisTable : public ::testing::TestWithParam<AxisCase> {};

// Each case gets its own Input, so no easing carries over from one to the next. The reading is
// taken from "Horizontal" whatever axis the case fed, and the last case depends on this.
TEST_P(AxisTable, SmoothedAndRaw) {
    const AxisCase& c = GetParam();
    Input in;
    c.feed(in);
    Frames(in, c.frames, c.dt);
    EXPECT_NEAR(in.GetAxis("Horizontal"), c.smoothed, 1e-5f) << c.what;
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), c.raw) << c.what;
}

// The last argument of SetAxis marks an analog value. Analog values pass through unsmoothed once
// they reach the 0.2 dead zone and read 0 below it. Digital values ease with dt instead and have
// no dead zone, so 0.05 still gives a raw 1. Six held frames give 6 * 1/60 * 3 = 0.3; sixty would
// give 3, but the reading stops at 1.
INSTANTIATE_TEST_SUITE_P(
    Input, AxisTable,
    ::testing::Values(
        AxisCase{"key held 0.1 s eases to 0.3",
                 [](Input& in) { in.SetAxis(InputSource::Keyboard, "Horizontal", 1, false); }, 6, kFrame, 0.3f, 1},
        AxisCase{"key held 1 s stops at full",
                 [](Input& in) { in.SetAxis(InputSource::Keyboard, "Horizontal", -1, false); }, 60, kFrame, -1.0f, -1},
        AxisCase{"paused frames do not ease but raw is live",
                 [](Input& in) { in.SetAxis(InputSource::Keyboard, "Horizontal", 1, false); }, 5, 0.0f, 0.0f, 1},
        AxisCase{"stick past the dead zone is unsmoothed",
                 [](Input& in) { in.SetAxis(InputSource::Controller, "Horizontal", 0.5f, true); }, 1, kFrame, 0.5f, 1},
        AxisCase{"stick 0.5 beats an idle key",
                 [](Input& in) {
                     // The idle key is fed after the stick on purpose: each source keeps its own
                     // value, so a later 0 from one does not wipe out another.
                     in.SetAxis(InputSource::Controller, "Horizontal", 0.5f, true);
                     in.SetAxis(InputSource::Keyboard, "Horizontal", 0, false);
                 },
                 1, kFrame, 0.5f, 1},
        AxisCase{"stick 0.1 is inside the dead zone",
                 [](Input& in) { in.SetAxis(InputSource::Controller, "Horizontal", 0.1f, true); }, 1, kFrame, 0.0f, 0},
        AxisCase{"stick exactly on the dead zone edge counts",
                 [](Input& in) { in.SetAxis(InputSource::Touch, "Horizontal", -0.2f, true); }, 1, kFrame, -0.2f, -1},
        AxisCase{"tiny digital value still gives raw",
                 [](Input& in) { in.SetAxis(InputSource::Script, "Horizontal", 0.05f, false); }, 1, 0.0f, 0.0f, 1},
        AxisCase{"larger source wins: stick smoothed, fresh key raw",
                 [](Input& in) {
                     // The two readings choose their winner separately. After one frame the key
                     // has eased only to -0.05, so the stick's 0.5 wins the smoothed value;
                     // unsmoothed, the key's full -1 beats 0.5. The results may therefore point in
                     // opposite directions.
                     in.SetAxis(InputSource::Controller, "Horizontal", 0.5f, true);
                     in.SetAxis(InputSource::Keyboard, "Horizontal", -1, false);
                 },
                 1, kFrame, 0.5f, -1},
        AxisCase{"out of range values are clamped",
                 [](Input& in) { in.SetAxis(InputSource::Touch, "Horizontal", 7.0f, true); }, 1, kFrame, 1.0f, 1},
        AxisCase{"a name nobody fed reads 0",
                 [](Input& in) { in.SetAxis(InputSource::Keyboard, "Vertical", 1, false); }, 3, kFrame, 0.0f, 0}));

TEST(Input, ReleasedKeyEasesBackToExactlyZero) {
    Input in;
    in.SetAxis(InputSource::Keyboard, "Horizontal", 1, false);
    Frames(in, 60);
    ASSERT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);
    in.SetAxis(InputSource::Keyboard, "Horizontal", 0, false);
    Frames(in, 12); // 0.2 s of ease-out at 3/s
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.4f, 1e-4f);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0.0f);
    // Thirty frames could cover 1.5, far more than the 0.4 that is left, so the ease has to stop
    // at zero and not swing past it. The check is exact because a small remainder would read as
    // drift on a released key.
    Frames(in, 30);
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
}

TEST(Input, ReversingSnapsThroughZero) {
    // From full left and from part-way left: the first frame of right never reads left.
    for (int leftFrames : {60, 6}) {
        // Sixty frames reach the full -1 and six reach -0.3; the assertion below makes sure there
        // really is some left to reverse from.
        Input in;
        in.SetAxis(InputSource::Keyboard, "Horizontal", -1, false);
        Frames(in, leftFrames);
        ASSERT_LT(in.GetAxis("Horizontal"), -0.2f);
        in.SetAxis(InputSource::Keyboard, "Horizontal", 1, false);
        // The new direction starts from zero, so one frame reads 3 * 1/60 = 0.05 from either
        // start. Easing on from the old value would give -0.95 after a full left, and the ship
        // would keep drifting the wrong way.
        in.Update(kFrame);
        EXPECT_GE(in.GetAxis("Horizontal"), 0.0f) << leftFrames;
        EXPECT_NEAR(in.GetAxis("Horizontal"), 3.0f * kFrame, 1e-5f) << leftFrames;
        EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    }
}

TEST(Input, SmoothingRunsOnRealTimeWhilePaused) {
    // The engine passes real frame time even when the game clock is stopped; a menu
    // cursor steered by keys must still move.
    Input in;
    in.SetAxis(InputSource::Script, "Vertical", -1, false);
    // Ten frames of 0.01 s make 0.1 s, hence 0.3 at 3 per second. The frame length differs from
    // kFrame, so this also shows that easing follows the dt passed in and not the number of
    // updates.
    Frames(in, 10, 0.01f);
    EXPECT_NEAR(in.GetAxis("Vertical"), -0.3f, 1e-5f);
}

// ---------------------------------------------------------------- buttons

TEST(Input, PressAndReleaseWithinOneFrameReportBoth) {
    Input in;
    // Both changes arrive before the update. Comparing only the state at each update would find
    // the button up both times and lose a quick tap, so the edges have to be remembered as they
    // come in.
    in.SetButton(InputSource::Touch, "Fire1", true);
    in.SetButton(InputSource::Touch, "Fire1", false);
    in.Update(kFrame);
    EXPECT_TRUE(in.GetButtonDown("Fire1"));
    EXPECT_TRUE(in.GetButtonUp("Fire1"));
    EXPECT_FALSE(in.GetButton("Fire1"));
    in.Update(kFrame);
    EXPECT_FALSE(in.GetButtonDown("Fire1"));
    EXPECT_FALSE(in.GetButtonUp("Fire1"));
}

TEST(Input, PressIsReportedForExactlyOneFrameEvenWhenPaused) {
    Input in;
    in.SetButton(InputSource::Keyboard, "Escape", true);
    // A dt of 0 stops easing but not edges: an update still publishes the press, which is how a
    // pause menu can hear its key.
    in.Update(0.0f);
    EXPECT_TRUE(in.GetButtonDown("Escape"));
    EXPECT_TRUE(in.GetButton("Escape"));
    in.Update(kFrame);
    EXPECT_FALSE(in.GetButtonDown("Escape"));
    EXPECT_TRUE(in.GetButton("Escape"));
    in.SetButton(InputSource::Keyboard, "Escape", true); // key repeat: not a new press
    in.Update(kFrame);
    EXPECT_FALSE(in.GetButtonDown("Escape"));
    in.SetButton(InputSource::Keyboard, "Escape", false);
    in.Update(kFrame);
    EXPECT_TRUE(in.GetButtonUp("Escape"));
    EXPECT_FALSE(in.GetButton("Escape"));
}

TEST(Input, ButtonEdgesAreOfTheMergedButton) {
    // A button counts as held while at least one source holds it, and edges are reported only when
    // that combined state changes.
    Input in;
    in.SetButton(InputSource::Keyboard, "Fire2", true);
    in.Update(kFrame);
    ASSERT_TRUE(in.GetButtonDown("Fire2"));

    // The pad joins in while the key is held: no second press.
    in.SetButton(InputSource::Controller, "Fire2", true);
    in.Update(kFrame);
    EXPECT_FALSE(in.GetButtonDown("Fire2"));

    // The key lets go while the pad still holds: no release.
    in.SetButton(InputSource::Keyboard, "Fire2", false);
    in.Update(kFrame);
    EXPECT_FALSE(in.GetButtonUp("Fire2"));
    EXPECT_TRUE(in.GetButton("Fire2"));

    // Released and pressed again inside one frame: both edges, still held.
    in.SetButton(InputSource::Controller, "Fire2", false);
    in.SetButton(InputSource::Controller, "Fire2", true);
    in.Update(kFrame);
    // The pad was the last source holding, so its release really did let the merged button go
    // before the new press. Both edges are reported although the button is held before and after
    // the update.
    EXPECT_TRUE(in.GetButtonUp("Fire2"));
    EXPECT_TRUE(in.GetButtonDown("Fire2"));
    EXPECT_TRUE(in.GetButton("Fire2"));

    // Buttons do not leak into one another.
    EXPECT_FALSE(in.GetButton("Fire1"));
    // Asking for a name that was never fed is allowed and reads as not pressed.
    EXPECT_FALSE(in.GetButtonDown("NoSuchButton"));
}

TEST(Input, ReadingsHoldStillUntilTheNextUpdate) {
    Input in;
    // Publishes an empty first frame, so the zero readings checked below come from a completed
    // update.
    in.Update(kFrame);
    in.SetButton(InputSource::Keyboard, "Fire3", true);
    in.SetAxis(InputSource::Controller, "Horizontal", -0.8f, true);
    // Movements within a frame add up: 30 + 20 = 50 across and 5 + 5 = 10 down, which the 0.1
    // scale turns into 5 and 1.
    in.AddPointerDelta(30, 5);
    in.AddPointerDelta(20, 5);
    in.SetTilt(0.25f);
    in.SetControllerNames({"Pad A", ""});
    // Everything fed above is still pending. Readers within one frame therefore agree with each
    // other, however late in the frame an event arrives.
    EXPECT_FALSE(in.GetButton("Fire3"));
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(in.MouseX(), 0.0f);
    EXPECT_EQ(in.TiltX(), 0.0f);
    EXPECT_TRUE(in.ControllerNames().empty());

    in.Update(kFrame);
    EXPECT_TRUE(in.GetButtonDown("Fire3"));
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), -0.8f);
    EXPECT_FLOAT_EQ(in.MouseX(), 5.0f); // 50 px * 0.1
    EXPECT_FLOAT_EQ(in.MouseY(), 1.0f);
    EXPECT_FLOAT_EQ(in.TiltX(), 0.25f);
    // An empty name keeps its place in the list, so the length of the list alone does not tell how
    // many pads are connected.
    EXPECT_EQ(in.ControllerNames(), (std::vector<std::string>{"Pad A", ""}));

    in.Update(kFrame); // pointer movement is per frame, the rest holds
    EXPECT_EQ(in.MouseX(), 0.0f);
    EXPECT_FLOAT_EQ(in.TiltX(), 0.25f);
}

TEST(Input, ResetAllForgetsEverything) {
    Input in;
    in.SetButton(InputSource::Keyboard, "Fire1", true);
    in.SetAxis(InputSource::Keyboard, "Horizontal", 1, false);
    in.SetTilt(0.5f);
    Frames(in, 10);
    // Clears the published readings at once, as the next two checks show before another update,
    // and also the held state of each source, which would otherwise bring the key back on that
    // update.
    in.ResetAll();
    EXPECT_FALSE(in.GetButton("Fire1"));
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
    in.Update(kFrame);
    EXPECT_FALSE(in.GetButton("Fire1"));
    // Forgetting a held button is not a release; code that acts on a button coming up must not be
    // triggered by a reset.
    EXPECT_FALSE(in.GetButtonUp("Fire1"));
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(in.TiltX(), 0.0f);
}

// ---------------------------------------------------------------- scripts

InputScript MustParse(std::string_view text) {
    std::string error;
    auto script = ParseInputScriptText(text, "test.txt", error);
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. After a failure the
    // caller gets an empty script, so tests that index events assert the count first.
    EXPECT_TRUE(script) << error;
    return script ? *script : InputScript{};
}

TEST(InputScript, ParsesEveryVerbWithCommentsAndBlankLines) {
    // The text mixes CRLF and LF endings, indents one line and leaves the last without a newline,
    // so the parser has to cope with all of these.
    InputScript s = MustParse("# warm-up lap\r\n"
                              "\n"
                              "0.5 press Fire1   # shoot\r\n"
                              "  1   release Fire1\n"
                              "2 axis Horizontal -0.75\n"
                              "3 click \"Play Button\"\n"
                              "4 tap 640 360.5\n"
                              "12r quit");
    ASSERT_EQ(s.events.size(), 6u);
    using V = ScriptEvent::Verb;
    const ScriptEvent& press = s.events[0];
    EXPECT_EQ(press.verb, V::Press);
    EXPECT_EQ(press.name, "Fire1");
    EXPECT_DOUBLE_EQ(press.time, 0.5);
    EXPECT_FALSE(press.realTime);
    EXPECT_EQ(press.line, 3);
    EXPECT_EQ(s.events[1].verb, V::Release);
    EXPECT_EQ(s.events[2].verb, V::Axis);
    EXPECT_EQ(s.events[2].name, "Horizontal");
    EXPECT_FLOAT_EQ(s.events[2].value, -0.75f);
    EXPECT_EQ(s.events[3].verb, V::Click);
    EXPECT_EQ(s.events[3].name, "Play Button");
    EXPECT_EQ(s.events[4].verb, V::Tap);
    EXPECT_FLOAT_EQ(s.events[4].x, 640.0f);
    EXPECT_FLOAT_EQ(s.events[4].y, 360.5f);
    EXPECT_EQ(s.events[5].verb, V::Quit);
    // The r after the number puts the event on the real-time clock; without it the time is game
    // time.
    EXPECT_TRUE(s.events[5].realTime);
    EXPECT_DOUBLE_EQ(s.events[5].time, 12.0);
    EXPECT_EQ(s.events[5].line, 8);
}

TEST(InputScript, ParsesFingersKeysAndWaits) {
    InputScript s = MustParse("1 hold 100 600 2.5\n"
                              "2 drag 10 20 30.5 40 0.5\n"
                              "3 key F11\n"
                              "4 keydown Left\n"
                              "5 keyup Left\n"
                              "6 waitclick NextBoss\n"
                              "7 waitclick \"Play Button\" 30\n");
    ASSERT_EQ(s.events.size(), 7u);
    using V = ScriptEvent::Verb;
    const ScriptEvent &hold = s.events[0], &drag = s.events[1];
    EXPECT_EQ(hold.verb, V::Hold);
    EXPECT_FLOAT_EQ(hold.x, 100);
    EXPECT_FLOAT_EQ(hold.y, 600);
    EXPECT_DOUBLE_EQ(hold.seconds, 2.5);
    EXPECT_EQ(drag.verb, V::Drag);
    // A drag starts at x, y and ends at x2, y2, in the order the script gives them.
    EXPECT_EQ((std::vector<float>{drag.x, drag.y, drag.x2, drag.y2}), (std::vector<float>{10, 20, 30.5f, 40}));
    EXPECT_DOUBLE_EQ(drag.seconds, 0.5);
    const V keys[] = {V::Key, V::KeyDown, V::KeyUp};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.events[size_t(2 + i)].verb, keys[i]);
    EXPECT_EQ(s.events[2].name, "F11");
    EXPECT_EQ(s.events[5].verb, V::WaitClick);
    // A negative value marks a wait without limit, so code must check the sign before using this
    // as a duration.
    EXPECT_LT(s.events[5].seconds, 0) << "no limit unless one is given";
    EXPECT_EQ(s.events[6].name, "Play Button");
    EXPECT_DOUBLE_EQ(s.events[6].seconds, 30);
    // the trace names each verb by its script word
    std::vector<std::string> words;
    for (const ScriptEvent& e : s.events) words.push_back(VerbWord(e.verb));
    EXPECT_EQ(words, (std::vector<std::string>{"hold", "drag", "key", "keydown", "keyup", "waitclick", "waitclick"}));
    // Click and Quit do not occur in the script above, so their words are checked on their own.
    EXPECT_STREQ(VerbWord(V::Click), "click");
    EXPECT_STREQ(VerbWord(V::Quit), "quit");
}

TEST(InputScript, SortsByTimeWithinEachClockKeepingFileOrder) {
    InputScript s = MustParse("5 press A\n"
                              "1r press R1\n"
                              "2 press B\n"
                              "2 release B\n"
                              "0.5r press R0\n"
                              "2 press C\n"
                              "1 press D\n");
    std::vector<std::string> order;
    // The trailing "-" marks a release, so the two B events at time 2 can be told apart.
    for (const ScriptEvent& e : s.events) order.push_back(e.name + (e.verb == ScriptEvent::Verb::Release ? "-" : ""));
    // Game-clock events come first and real-time ones after them, even though R0 at 0.5r has the
    // smallest number, because times on different clocks cannot be compared. Equal times keep file
    // order; if the two B events swapped, the button would stay pressed.
    EXPECT_EQ(order, (std::vector<std::string>{"D", "B", "B-", "C", "A", "R0", "R1"}));
}

TEST(InputScript, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error; // the message must start with this
    };
    const Case cases[] = {
        {"1 press A\n\n# fine\n4 jump", "steer.txt:4: unknown verb 'jump'"},
        {"abc press A", "steer.txt:1: bad time 'abc'"},
        {"-1 press A", "steer.txt:1: bad time '-1'"},
        {"1rr press A", "steer.txt:1: bad time '1rr'"},
        {"r press A", "steer.txt:1: bad time 'r'"},
        {"1.5s press A", "steer.txt:1: bad time '1.5s'"},
        {"1", "steer.txt:1: missing verb"},
        {"1 press", "steer.txt:1: missing argument, expected 'press NAME'"},
        {"1 press A B", "steer.txt:1: extra argument 'B'"},
        {"1 release", "steer.txt:1: missing argument"},
        {"1 axis Horizontal", "steer.txt:1: missing argument, expected 'axis NAME VALUE'"},
        {"1 axis Horizontal left", "steer.txt:1: axis value 'left' is not a number"},
        {"1 axis Horizontal 0.5x", "steer.txt:1: axis value '0.5x' is not a number"},
        {"1 axis Horizontal nan", "steer.txt:1: axis value 'nan' is not a number"},
        {"1 tap 10", "steer.txt:1: missing argument, expected 'tap X Y'"},
        {"1 tap 10 y", "steer.txt:1: tap y 'y' is not a number"},
        {"1 quit now", "steer.txt:1: extra argument 'now'"},
        {"1 click \"Play", "steer.txt:1: unterminated quote"},
        {"1 click \"\"", "steer.txt:1: empty name"},
        {"1 Press A", "steer.txt:1: unknown verb 'Press'"},
        {"1 hold 10 20", "steer.txt:1: missing argument, expected 'hold X Y SECONDS'"},
        {"1 hold 10 20 -1", "steer.txt:1: hold seconds '-1' must be 0 or more"},
        {"1 drag 1 2 3 4", "steer.txt:1: missing argument, expected 'drag X1 Y1 X2 Y2 SECONDS'"},
        {"1 drag 1 2 x 4 1", "steer.txt:1: drag x2 'x' is not a number"},
        {"1 waitclick", "steer.txt:1: missing argument, expected 'waitclick OBJECT [SECONDS]'"},
        {"1 waitclick A soon", "steer.txt:1: waitclick seconds 'soon' is not a number"},
        {"1 waitclick A 2 3", "steer.txt:1: extra argument '3'"},
        {"1 key", "steer.txt:1: missing argument, expected 'key NAME'"},
        {"1 keydown \"\"", "steer.txt:1: empty name"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script = ParseInputScriptText(c.text, "steer.txt", error);
        EXPECT_FALSE(script) << c.text;
        // rfind with position 0 only matches at the start, so this is a starts-with test. The
        // table may thus leave out the end of a message, as the "1 release" case does.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "text: " << c.text << "\ngot: " << error;
    }
}

TEST(InputScript, ReadsFilesAndNamesThemInErrors) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    std::string dir = ::testing::TempDir() + "rf_script_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    std::string good = dir + "/good.txt", bad = dir + "/bad.txt";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is parsed.
    std::ofstream(good) << "1 press Fire1\n2 quit\n";
    std::ofstream(bad) << "1 press Fire1\n2 axis Horizontal\n";

    std::string error;
    auto script = ParseInputScript(good, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->events.size(), 2u);

    EXPECT_FALSE(ParseInputScript(bad, error));
    EXPECT_EQ(error.rfind(bad + ":2: missing argument", 0), 0u) << error;

    EXPECT_FALSE(ParseInputScript(dir + "/missing.txt", error));
    // A file that cannot be read has no line to blame, so the path is followed directly by the
    // reason, whose wording is left open here.
    EXPECT_EQ(error.rfind(dir + "/missing.txt: ", 0), 0u) << error;
    std::filesystem::remove_all(dir);
}

TEST(ScriptPlayer, HandsOutEachEventOnceWhenItsClockArrives) {
    ScriptPlayer player(MustParse("0 press Fire1\n"
                                  "3.5 release Fire1\n"
                                  "1r click Resume\n"
                                  "4 quit\n"));
    std::vector<ScriptEvent> due;
    auto names = [&] {
        std::vector<std::string> n;
        for (const ScriptEvent& e : due) n.push_back(e.name.empty() ? "quit" : e.name);
        due.clear();
        return n;
    };

    // Due takes game time, then real time. An event is due when its clock reaches its time, not
    // only once it has passed, so time 0 fires on the very first call.
    player.Due(0, 0, due);
    EXPECT_EQ(names(), std::vector<std::string>{"Fire1"});
    player.Due(0, 0, due);
    EXPECT_TRUE(due.empty()) << "handed out twice";

    // Game clock frozen (paused) while real time runs: the real-time click still fires.
    player.Due(0, 1.0, due);
    EXPECT_EQ(names(), std::vector<std::string>{"Resume"});

    // 210 frames of 1/60 s add up a hair off 3.5; the release must still come on time.
    double game = 0;
    for (int i = 0; i < 210; ++i) game += 1.0 / 60.0;
    // Due needs a small tolerance here, or rounding could hold the release back by a frame. Real
    // time is already 5, yet the quit at game time 4 stays behind: each event listens to its own
    // clock only.
    player.Due(game, 5, due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].verb, ScriptEvent::Verb::Release);
    due.clear();
    EXPECT_FALSE(player.Finished());

    // A big jump hands out everything left, in order.
    player.Due(100, 100, due);
    EXPECT_EQ(names(), std::vector<std::string>{"quit"});
    EXPECT_TRUE(player.Finished());
}

TEST(ScriptPlayer, MergesBothClocksByLineWhenDueTogether) {
    ScriptPlayer player(MustParse("2 press B\n"
                                  "1r press A\n"
                                  "2r press D\n"
                                  "3 press C\n"));
    std::vector<ScriptEvent> due;
    player.Due(10, 10, due);
    std::vector<std::string> order;
    for (const ScriptEvent& e : due) order.push_back(e.name);
    // When several events are due in one call, the script line decides and not the time: A at 1r
    // comes after B at 2 because it is written below it. This gives a fixed order across two
    // clocks that cannot be compared.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "D", "C"}));
    // With no events there is nothing to wait for, so the player is finished before Due is ever
    // called.
    EXPECT_TRUE(ScriptPlayer(InputScript{}).Finished());
}

} // namespace
} // namespace rf
