// Recorded runs: --record keeps the seed, the version, the start files and every input with its
// frame; --replay plays the record to the same trace, byte for byte. A record of another build
// says so; a broken record is refused naming the file and the line.
#include "platform/run_record.hpp"
#include "record_replay_fixture.hpp"

#include <cstdlib>

namespace rf::apptest {
namespace {

// Scripted runs of each way they end: after a frame (--seconds), before one (the script quits), and
// failing (a click that finds nothing); with overrides and real-time lines. (Keys and fingers,
// which need the window's input, are the back end's tests.)
TEST_F(RecordReplay, AHeadlessRecordedRunReplaysToTheSameTrace) {
    struct Case {
        const char* label;
        const char* args;
        const char* script;
        int code;
    };
    const Case cases[] = {
        {"steering a phase", "--scene Boss_1_Phase_1 --seconds 12 --set StandInBoss.dieAfter=10.5",
         "0.5r click Play\n6.0 axis Horizontal 1\n9.0 axis Horizontal 0\n9.5 axis Horizontal -1\n11 press Fire2\n", 0},
        {"the menu, quitting", "--seconds 20",
         "0 waitclick EnableFirstLaunchPanel\n0 waitclick PlayBut 5\n2 press Escape\n2.2 release Escape\n4 quit\n", 0},
        {"a click that finds nothing", "--scene Boss_1_Phase_2 --seconds 9",
         "1 press Fire2\n1.2 release Fire2\n4 press Fire3\n6 click NoSuchButton\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir / "user");
        RecordAndReplay(c.args, c.script, c.code);
    }
}

// The player's files at the start are part of the record: a replay starts from the same save and
// preferences (here a damaged save, which both runs set aside), in a folder of its own, and never
// writes into a folder that holds files.
TEST_F(RecordReplay, TheReplayStartsFromTheRecordedSavesAndLeavesThePlayersAlone) {
    ASSERT_EQ(RunGame(Common() + " --scene Boss_1_Phase_1 --seconds 1").code, 0); // settings and a first save
    std::ofstream(dir / "user" / "ruzare-1") << "a save the disk mangled";
    std::ofstream(dir / "user" / "prefs.txt") << "MusicVolume float 0.25\n";
    RecordAndReplay("--scene Boss_1_Phase_1 --seconds 2", "0.5r click Play\n");
    EXPECT_EQ(Events(ReadTrace(dir / "play.jsonl"), "save_set_aside").size(), 1u);
    const std::string rec = ReadAll(Rec());
    EXPECT_NE(rec.find("\nfile data ruzare-1 "), std::string::npos) << rec.substr(0, 400);
    EXPECT_NE(rec.find("\nfile config prefs.txt "), std::string::npos) << rec.substr(0, 400);
    const std::string saveAfter = ReadAll(dir / "user" / "ruzare-1");
    const RunResult busy = RunGame("--headless --replay " + Rec().string() + " --data-dir " + (dir / "user").string());
    EXPECT_EQ(busy.code, 2);
    EXPECT_NE(busy.output.find("is not empty"), std::string::npos) << busy.output;
    EXPECT_EQ(ReadAll(dir / "user" / "ruzare-1"), saveAfter) << "the replay wrote into the player's folder";
    for (const char* opt : {"--seed 3", "--scene 2", "--input x.txt", "--set StandInBoss.dieAfter=1", "--seconds 2"}) {
        const RunResult r = RunGame("--headless --replay " + Rec().string() + " " + opt);
        EXPECT_EQ(r.code, 2) << opt;
        EXPECT_NE(r.output.find("--replay"), std::string::npos) << r.output;
    }
}

// A record of another build plays, but says so in the log (naming both versions) and in the trace,
// so that a drift is never silent; so does a record made on other game data.
TEST_F(RecordReplay, ARecordOfAnotherVersionSaysSo) {
    RecordAndReplay("--scene Boss_1_Phase_1 --seconds 2", "0.5r click Play\n");
    const std::string version =
        std::regex_replace(ReadAll(Rec()), std::regex("^(?:.|\\n)*?\\nversion ([^\\n]*)\\n(?:.|\\n)*$"), "$1");
    Replace("\\nversion [^\\n]*\\n", "\nversion 0.1+olderbuild\n");
    RunResult r = RunGame("--headless --replay " + Rec().string() + " --trace " + (dir / "old.jsonl").string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(Rec().string() + ": recorded by ringfire 0.1+olderbuild"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("this is ringfire " + version), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("may not follow"), std::string::npos) << r.output;
    auto mismatch = Events(ReadTrace(dir / "old.jsonl"), "replay_mismatch");
    ASSERT_EQ(mismatch.size(), 1u);
    EXPECT_EQ(mismatch[0]["recorded"], "0.1+olderbuild");
    EXPECT_EQ(mismatch[0]["running"], version);

    Replace("\\nversion [^\\n]*\\n", "\nversion " + version + "\n");
    Replace("\\ndata [0-9a-f]*\\n", "\ndata 0123456789abcdef\n");
    r = RunGame("--headless --replay " + Rec().string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("on game data 0123456789abcdef"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the data differs"), std::string::npos) << r.output;
}

// A session killed mid-way leaves every input it fed in up to then and a frame time at least every
// kMarkFrames frames; its record plays past the moment it died, saying so, even when the last line
// was cut short in the middle.
TEST_F(RecordReplay, ARecordOfAKilledSessionPlaysPastWhereItDied) {
    std::ofstream(ScriptPath()) << "0.5r click Play\n3 axis Horizontal 1\n";
    const std::string cmd = "timeout -s KILL 1 " + std::string(RINGFIRE_BIN) + " " + Common() +
                            " --scene Boss_1_Phase_1 --seconds 100000 --input " + ScriptPath() + " --record " +
                            Rec().string() + " >/dev/null 2>&1";
    ASSERT_NE(std::system(cmd.c_str()), 0) << "the run should have been killed";
    std::string rec = ReadAll(Rec());
    ASSERT_EQ(rec.find("\nend "), std::string::npos);
    ASSERT_EQ(rec.back(), '\n');
    const size_t lastLine = rec.rfind('\n', rec.size() - 2) + 1;
    const uint64_t lastFrame = std::stoull(rec.substr(lastLine));
    ASSERT_GE(lastFrame, RunRecord::kMarkFrames) << rec.substr(lastLine);
    for (const bool torn : {false, true}) {
        SCOPED_TRACE(torn ? "a last line cut short" : "whole lines");
        if (torn) std::ofstream(Rec(), std::ios::app) << lastFrame + 1 << " axis keyb";
        const RunResult r =
            RunGame("--headless --replay " + Rec().string() + " --trace " + (dir / "play.jsonl").string());
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find(Rec().string() + ":"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("the recorded session did not finish"), std::string::npos) << r.output;
        const auto play = ReadTrace(dir / "play.jsonl");
        ASSERT_FALSE(play.empty());
        EXPECT_EQ(play.back()["event"], "exit");
        EXPECT_EQ(play.back()["frame"].get<uint64_t>(), lastFrame + RunRecord::kMarkFrames);
    }
}

// Broken records are refused before anything runs, with one message naming the file and the line.
TEST_F(RecordReplay, ABrokenRecordIsRefusedNamingTheFileAndLine) {
    RecordAndReplay("--scene Boss_1_Phase_2 --seconds 1", "0.1 press Fire2\n0.3 release Fire2\n0.5 quit\n");
    const std::string good = ReadAll(Rec());
    // the line numbers of the good record's parts
    auto lineOf = [&](const std::string& start) {
        const size_t at = good.find("\n" + start);
        return at == std::string::npos ? -1 : int(std::count(good.begin(), good.begin() + long(at) + 1, '\n')) + 1;
    };
    const int events = lineOf("events\n");
    ASSERT_GT(events, 0) << good;
    const int script = lineOf("script ");
    struct Case {
        const char* label;
        std::string text;
        std::string error; // after "ringfire: <file>"
    };
    const std::string body = good.substr(0, good.rfind("end "));
    const int next = int(std::count(body.begin(), body.end(), '\n')) + 1; // a line added to the body
    const Case cases[] = {
        {"empty", "", ": empty file, not a recorded run"},
        {"not a record", "hello\n", ":1: not a recorded run"},
        {"a later format", "ringfire-record 7\n" + good.substr(good.find('\n') + 1),
         ":1: record format 7, this game reads format 1"},
        {"an unknown event", body + "3 jump 1\nend 30 before\n", ":" + std::to_string(next) + ": unknown event 'jump'"},
        {"a bad axis value", body + "3 axis keyboard Horizontal 7 eased\nend 30 before\n",
         ":" + std::to_string(next) + ": '7' is not an axis value from -1 to 1"},
        {"a frame going back", body + "9 button keyboard Fire1 1\n3 button keyboard Fire1 0\nend 30 before\n",
         ":" + std::to_string(next + 1) + ": frame 3 comes after frame 9"},
        {"a bad source", body + "3 button elbow Fire1 1\nend 30 before\n",
         ":" + std::to_string(next) + ": 'elbow' is not an input source"},
        {"bad base64", std::regex_replace(good, std::regex("\\nseed "), "\nfile data ruzare-1 @@@@\nseed "),
         ":4: the contents of ruzare-1 are not base64"},
        {"a file outside its folder", std::regex_replace(good, std::regex("\\nseed "), "\nfile data ../x QUFB\nseed "),
         ":4: '../x' is not a plain file name"},
        {"a script shorter than it says", std::regex_replace(good, std::regex("\\nscript 3 "), "\nscript 30 "),
         ":" + std::to_string(events) + ": a script line should begin with '| '"},
        {"no seed", std::regex_replace(good, std::regex("\\nseed [^\\n]*\\n"), "\n"),
         ": the header lacks its seed line"},
        {"more after the end", good + "4 tilt 0.5\n",
         ":" + std::to_string(std::count(good.begin(), good.end(), '\n') + 1) + ": more after the end line"},
    };
    ASSERT_GT(script, 0) << good;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::ofstream(Rec(), std::ios::binary | std::ios::trunc) << c.text;
        const RunResult r = RunGame("--headless --replay " + Rec().string());
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find("ringfire: " + Rec().string() + c.error), std::string::npos)
            << r.output << "\nwanted: " << c.error;
    }
    // a record that cannot be written is said before the session, not after it
    const RunResult unwritable =
        RunGame(Common() + " --seconds 1 --record " + (dir / "no" / "such" / "x.rec").string());
    EXPECT_EQ(unwritable.code, 2);
    EXPECT_NE(unwritable.output.find("--record: " + (dir / "no" / "such" / "x.rec.tmp").string() + ": cannot create"),
              std::string::npos)
        << unwritable.output;
    const RunResult missing = RunGame("--headless --replay " + (dir / "nothing.rec").string());
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find((dir / "nothing.rec").string() + ": cannot read the recorded run: missing"),
              std::string::npos)
        << missing.output;
}

} // namespace
} // namespace rf::apptest
