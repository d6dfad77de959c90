// The pieces of a recorded run below the executable: every kind of event line reads back exactly
// as written, the player's files survive base64 whole, and the input tells a recording of each feed
// except those a recorded pointer event makes itself.
#include "platform/input.hpp"
#include "platform/run_record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace rf {
namespace {

using V = RecordedInput::Verb;

RecordedInput Ev(uint64_t frame, V verb) {
    RecordedInput e;
    e.frame = frame;
    e.verb = verb;
    return e;
}

std::string RecordText(const RunRecord& r) {
    std::string s = RecordHeaderText(r);
    for (const RecordedInput& e : r.inputs) s += RecordInputLine(e);
    return s + "end " + std::to_string(r.frames) + " " + r.end + "\n";
}

TEST(RunRecord, EveryEventAndTheHeaderReadBackExactly) {
    RunRecord r;
    r.version = "0.9+abc";
    r.dataFingerprint = "0123456789abcdef";
    r.seed = 18446744073709551615ull;
    r.seedDrawn = true;
    r.scene = "A Scene With Spaces";
    r.window = true;
    r.width = 720;
    r.height = 1280;
    r.fps = 30;
    r.sets = {"StandInBoss.dieAfter=10.5", "Ship/Player_Stats.MainCam={\"ref\":\"Cam\"}"};
    r.files = {{true, "prefs.txt", "Volume float 0.5\n"}, {false, "ruzare-1", std::string("RFSV\0\xff\x01", 7)}};
    r.scriptName = "my script.txt";
    r.scriptText = "0.5r click Play\n# a comment | with a bar\n\n6 axis Horizontal 1\n";
    r.frames = 500;
    r.end = "before";

    RecordedInput e = Ev(0, V::Dt);
    e.value = 1.0 / 60;
    r.inputs.push_back(e);
    e = Ev(0, V::Pads);
    e.names = {"Pad \"One\"", "", "Manette \xc3\xa9t\xc3\xa9"};
    r.inputs.push_back(e);
    for (auto [src, name, held] :
         {std::tuple{InputSource::Keyboard, "Fire1", true}, std::tuple{InputSource::Controller, "Escape", false},
          std::tuple{InputSource::Touch, "Fire2", true}}) {
        e = Ev(3, V::Button);
        e.source = src;
        e.name = name;
        e.held = held;
        r.inputs.push_back(e);
    }
    for (float v : {0.1f, -1.f, 1e-7f, -0.0f, 0.33333334f}) {
        e = Ev(4, V::Axis);
        e.source = InputSource::Controller;
        e.name = "Horizontal";
        e.value = v;
        e.analog = v > 0;
        r.inputs.push_back(e);
    }
    e = Ev(5, V::Tilt);
    e.value = float(-0.981);
    r.inputs.push_back(e);
    e = Ev(6, V::Down);
    e.id = -1; // the mouse
    e.x = 100.25f;
    e.y = 599.75f;
    r.inputs.push_back(e);
    e = Ev(6, V::Move);
    e.id = (int64_t(1) << 40) + 7;
    e.x = 1e-3f;
    e.y = 719.999f;
    e.dx = -3.5f;
    e.dy = 0.125f;
    r.inputs.push_back(e);
    e = Ev(7, V::Up);
    e.id = 9223372036854775807ll;
    r.inputs.push_back(e);
    r.inputs.push_back(Ev(8, V::ReleaseAll));
    e = Ev(9, V::Size);
    e.w = 1920;
    e.h = 1080;
    r.inputs.push_back(e);
    e = Ev(9, V::Dt);
    e.value = 0.0;
    r.inputs.push_back(e);

    const std::string text = RecordText(r);
    std::string error;
    auto back = ParseRunRecord(text, "r.rec", error);
    ASSERT_TRUE(back) << error << "\n" << text;
    EXPECT_EQ(RecordText(*back), text);
    EXPECT_EQ(back->seed, r.seed);
    EXPECT_TRUE(back->seedDrawn);
    EXPECT_EQ(back->scene, r.scene);
    EXPECT_EQ(back->sets, r.sets);
    ASSERT_EQ(back->files.size(), 2u);
    EXPECT_EQ(back->files[1].bytes, r.files[1].bytes);
    EXPECT_EQ(back->scriptName, r.scriptName);
    EXPECT_EQ(back->scriptText, r.scriptText);
    ASSERT_EQ(back->inputs.size(), r.inputs.size());
    for (size_t i = 0; i < r.inputs.size(); ++i) {
        const RecordedInput &a = r.inputs[i], &b = back->inputs[i];
        SCOPED_TRACE(RecordInputLine(a));
        EXPECT_EQ(b.frame, a.frame);
        EXPECT_EQ(b.verb, a.verb);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.names, a.names);
        EXPECT_EQ(b.id, a.id);
        // values as the game uses them: a float axis or tilt comes back as the same float, bit for bit
        const float fa = float(a.value), fb = float(b.value);
        EXPECT_EQ(std::memcmp(&fa, &fb, sizeof fa), 0);
        EXPECT_EQ(a.verb == V::Dt ? b.value : 0.0, a.verb == V::Dt ? a.value : 0.0);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.dy, a.dy);
    }
}

TEST(RunRecord, Base64KeepsEveryByteAndRefusesWhatIsNotBase64) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    for (size_t n = 0; n <= all.size(); n += (n < 8 ? 1 : 61)) {
        std::string out;
        ASSERT_TRUE(FromBase64(Base64(all.substr(0, n)), out)) << n;
        EXPECT_EQ(out, all.substr(0, n));
    }
    std::string out;
    for (const char* bad : {"A", "AB=C", "A===", "AAA*", "AA==AAAA", "====", "AA=A"})
        EXPECT_FALSE(FromBase64(bad, out)) << bad;
}

// What a recording sees of the input: each feed, from every source, until a recorded pointer event
// mutes the feeds it makes (playing the event back makes them again); nested mutes unwind.
TEST(RunRecord, TheInputTellsARecordingOfEachFeedButNotOfMutedOnes) {
    Input in;
    std::vector<std::string> seen;
    in.onFeed = [&](const Input::Feed& f) {
        switch (f.kind) {
        case Input::Feed::Kind::Button: seen.push_back(std::string(f.name) + (f.held ? " down" : " up")); break;
        case Input::Feed::Kind::Axis: seen.push_back(std::string(f.name) + " " + std::to_string(f.value)); break;
        case Input::Feed::Kind::Tilt: seen.push_back("tilt"); break;
        case Input::Feed::Kind::Pads: seen.push_back("pads " + std::to_string(f.names->size())); break;
        }
    };
    in.SetButton(InputSource::Controller, "Fire1", true);
    in.SetAxis(InputSource::Keyboard, "Horizontal", 1, false);
    {
        Input::MuteFeeds outer(in);
        in.SetAxis(InputSource::Touch, "Horizontal", 0.5f, true);
        {
            Input::MuteFeeds inner(in);
            in.SetButton(InputSource::Touch, "Fire2", true);
        }
        in.SetButton(InputSource::Touch, "Fire2", false);
        EXPECT_FALSE(in.Recording());
    }
    EXPECT_TRUE(in.Recording());
    in.SetTilt(0.2f);
    in.SetControllerNames({"a", "b"});
    EXPECT_EQ(seen, (std::vector<std::string>{"Fire1 down", "Horizontal 1.000000", "tilt", "pads 2"}));
    // the muted feeds still reached the input
    in.Update(0.1f);
    EXPECT_TRUE(in.GetButton("Fire1"));
    EXPECT_FALSE(in.GetButton("Fire2"));
    EXPECT_TRUE(in.GetButtonUp("Fire2")) << "pressed and let go within the frame";
    in.onFeed = nullptr;
    EXPECT_FALSE(in.Recording());
}

} // namespace
} // namespace rf
