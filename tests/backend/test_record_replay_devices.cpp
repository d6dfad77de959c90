// Recorded headless runs whose scripts press keys and put fingers on the interface: they go
// through the window's input on an offscreen frame, whose size the record keeps, and the replay
// plays them on a frame of the same size to the same trace.
#include "../record_replay_fixture.hpp"

namespace rf::apptest {
namespace {

TEST_F(RecordReplay, KeysAndFingersOnTheOffscreenFrameReplayToTheSameTrace) {
    struct Case {
        const char* label;
        const char* args;
        const char* script;
    };
    // the on-screen stick sits bottom left, its centre near (173, 560) of a 1280 x 720 frame
    const Case cases[] = {
        {"arrow keys and the skill keys", "--scene Boss_1_Phase_1 --seconds 10",
         "0.5r click Play\n6 keydown Right\n7 keyup Right\n7.2 key K\n8 keydown Left\n8.5 key L\n9 keyup Left\n"},
        {"the stick held and dragged, on a phone held upright",
         "--scene Boss_1_Phase_2 --seconds 8 --width 720 --height 1280",
         "4 hold 150 1100 1\n5.5 drag 100 1100 200 1100 0.6\n7 tap 360 640\n"},
        {"the stick, then Escape for the pause", "--scene Boss_1_Phase_2 --seconds 8",
         "4 drag 173 560 260 560 0.5\n5 key Escape\n6 key Escape\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir / "user");
        RecordAndReplay(c.args, c.script);
        const std::string rec = ReadAll(Rec());
        EXPECT_NE(rec.find(std::string("\nframe ") + (std::string(c.args).find("720 --height 1280") != std::string::npos
                                                          ? "720 1280\n"
                                                          : "1280 720\n")),
                  std::string::npos)
            << rec.substr(0, 300);
    }
}

} // namespace
} // namespace rf::apptest
