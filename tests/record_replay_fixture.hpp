// Records a headless run of the game executable and replays the record, for the tests of
// recorded runs (the core suite, and the back end's with fingers and keys).
#pragma once

#include "app_runner.hpp"

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace rf::apptest {

namespace fs = std::filesystem;

class RecordReplay : public AppTest {
protected:
    fs::path Rec() const { return dir / "run.rec"; }
    // A headless run recorded, then its record replayed; both traces kept.
    void RecordAndReplay(const std::string& args, const std::string& script, int expectCode = 0) {
        fs::remove(Rec());
        std::ofstream(ScriptPath()) << script;
        const RunResult rec = RunGame(Common() + " " + args + (script.empty() ? "" : " --input " + ScriptPath()) +
                                      " --trace " + (dir / "rec.jsonl").string() + " --record " + Rec().string());
        ASSERT_EQ(rec.code, expectCode) << rec.output;
        ASSERT_TRUE(fs::exists(Rec())) << rec.output;
        fs::remove(ScriptPath()); // the replay needs nothing but the record
        const RunResult play =
            RunGame("--headless --replay " + Rec().string() + " --trace " + (dir / "play.jsonl").string());
        ASSERT_EQ(play.code, expectCode) << play.output;
        EXPECT_FALSE(ReadAll(dir / "rec.jsonl").empty());
        EXPECT_EQ(ReadAll(dir / "play.jsonl"), ReadAll(dir / "rec.jsonl"));
    }
    void Replace(const std::string& from, const std::string& to) {
        std::string text = ReadAll(Rec());
        text = std::regex_replace(text, std::regex(from), to);
        std::ofstream(Rec(), std::ios::binary | std::ios::trunc) << text;
    }
};

} // namespace rf::apptest
