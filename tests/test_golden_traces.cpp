// Whole-game runs pinned to traces recorded before a refactor: the same seed, input and frame
// count must give the same trace byte for byte. A change of behaviour that is meant shows up here
// first; record the traces again (the command lines are below) and say why in the commit.
#include "app_runner.hpp"

namespace rf::apptest {
namespace {

struct GoldenRun {
    const char* name;
    const char* args; // after --headless --data-dir DIR
    const char* input;
    const char* trace;
};

const GoldenRun kRuns[] = {
    {"Boss1EndToEnd",
     "--seed 3 --scene Boss_1_Phase_1 --seconds 140 --max-frames 8000 --set Boss_1_Alpha_Behav.health=25",
     "boss1_e2e_input.txt", "boss1_e2e.jsonl"},
    {"MenuLoop",
     "--seed 1 --seconds 200 --max-frames 9800 --set Boss_1_Alpha_Behav.health=3"
     " --set Boss_1_Alpha_Damage_Detector.ShieldDamage=false",
     "menu_loop_input.txt", "menu_loop.jsonl"},
};

class GoldenTrace : public AppTest, public ::testing::WithParamInterface<GoldenRun> {};

TEST_P(GoldenTrace, MatchesTheRecordedTraceByteForByte) {
    const GoldenRun& run = GetParam();
    const std::string golden = std::string(RINGFIRE_TEST_DIR) + "/data/golden/";
    const auto trace = dir / "trace.jsonl";
    const RunResult r =
        RunGame(Common() + " " + run.args + " --input " + golden + run.input + " --trace " + trace.string());
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string got = ReadAll(trace);
    const std::string want = ReadAll(golden + run.trace);
    if (got == want) return;
    // name the first line that differs
    std::istringstream a(got), b(want);
    std::string la, lb;
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
    FAIL() << run.trace << " differs first at line " << line << "\n got: " << la << "\nwant: " << lb;
}

INSTANTIATE_TEST_SUITE_P(Runs, GoldenTrace, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<GoldenRun>& p) { return std::string(p.param.name); });

} // namespace
} // namespace rf::apptest
