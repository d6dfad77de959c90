// The progress record and the save data of a scene: what a first run writes, what winning phases
// stores, how the record passes from scene to scene through the file, and that no damaged,
// foreign, newer or half-written file ever costs the player the progress that was good.
#include "platform/save_storage.hpp"
#include "state/CustomData.hpp"
#include "state/SaveDataScript.hpp"
#include "test_hud_fixture.hpp"
#include "write_faults.hpp"

#include <limits>
#include <random>

namespace rf::hudtest {
namespace {

CustomData FullRecord() {
    CustomData d;
    d.scorePhase = {40, 55, 61};
    d.finalScore = 0;
    for (int i = 0; i < 5; ++i) d.levels.push_back(Level(i, i == 0 ? 2 : 0, i < 2, i == 0));
    for (int i = 0; i < 11; ++i) d.scoresBoss1.push_back(Score({i, i + 1, i + 2}, i + 1));
    d.scoresBoss2.push_back(Score({-1, 0, 2147483647}, 715827882));
    std::array<int, 10> total{}, unlocked{};
    for (int i = 0; i < 10; ++i) total[size_t(i)] = i * 3, unlocked[size_t(i)] = i % 2;
    d.playerEquipmentShip = std::vector<PlayerEquipmentShip>{PlayerEquipmentShip(total, unlocked, 7)};
    return d;
}

// ---- the record's bytes ----

TEST(SaveRecord, RoundTripsAFullRecordAndTellsAbsentShipsFromNone) {
    const CustomData full = FullRecord();
    CustomData back;
    std::string err;
    ASSERT_TRUE(CustomData::Decode(full.Encode(), back, err)) << err;
    EXPECT_EQ(back, full);

    CustomData noShips = full, emptyShips = full;
    noShips.playerEquipmentShip.reset();
    emptyShips.playerEquipmentShip = std::vector<PlayerEquipmentShip>{};
    ASSERT_TRUE(CustomData::Decode(noShips.Encode(), back, err)) << err;
    EXPECT_FALSE(back.playerEquipmentShip.has_value());
    EXPECT_EQ(back.levels, full.levels);
    ASSERT_TRUE(CustomData::Decode(emptyShips.Encode(), back, err)) << err;
    ASSERT_TRUE(back.playerEquipmentShip.has_value());
    EXPECT_TRUE(back.playerEquipmentShip->empty());
}

// Bytes that pass the file's checksum but are not a record (a bug, a forged file): refused, never
// a crash, a hang or a huge allocation (this suite runs under the sanitizers).
TEST(SaveRecord, GarbagePayloadsAreRefusedWithoutHarm) {
    const std::string good = FullRecord().Encode();
    CustomData out = FullRecord();
    const CustomData before = out;
    std::string err;
    std::mt19937 rng(5);
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        std::string junk(size_t(rng() % 600), '\0');
        for (char& c : junk) c = char(rng() & 0xff);
        if (!CustomData::Decode(junk, out, err)) ++refused;
    }
    EXPECT_GT(refused, 250);
    // every truncation of a good payload, and a byte smashed at every place in it
    for (size_t n = 0; n < good.size(); ++n) {
        CustomData t;
        EXPECT_FALSE(CustomData::Decode(good.substr(0, n), t, err)) << n;
        std::string smashed = good;
        smashed[n] = char(0xff);
        CustomData s;
        (void)CustomData::Decode(smashed, s, err); // may or may not parse; must not harm
    }
    // a refused decode leaves the target as it was
    EXPECT_FALSE(CustomData::Decode("\xff\xff\xff\xff", out, err));
    EXPECT_EQ(out, before);
    EXPECT_NE(err.find("not a save record"), std::string::npos) << err;
}

// ---- the save data of a scene ----

class SaveData : public HudWorld {
protected:
    SaveDataScript* save = nullptr;
    fs::path File() const { return saveDir / "ruzare-1"; }

    // A scene holding only the save data: every scene that needs the record reads it afresh.
    SaveDataScript* Scene() {
        Build("Boss_1_Phase_1", Json::array({{{"name", "SaveData"}, {"components", {{{"type", "SaveDataScript"}}}}}}));
        save = Comp<SaveDataScript>("SaveData");
        return save;
    }
    CustomData OnDisk() const {
        auto r = SaveStorage(saveDir.string()).Read("ruzare-1", CustomData::kVersion);
        EXPECT_EQ(r.status, SaveStorage::ReadStatus::Ok) << r.problem;
        CustomData d;
        std::string err;
        EXPECT_TRUE(CustomData::Decode(r.payload, d, err)) << err;
        return d;
    }
    // Plays boss `boss` through its three phases with these times.
    void WinBoss(int boss, std::array<int, 3> times) {
        for (int p = 0; p < 3; ++p) Scene()->SaveScoreProcess(p, times[size_t(p)], boss);
    }
    static std::vector<Level> FirstRunLevels() {
        return {Level(0, 0, true, false), Level(1, 0, false, false), Level(2, 0, false, false),
                Level(3, 0, false, false), Level(4, 0, false, false)};
    }
};

TEST_F(SaveData, FirstRunWritesBossZeroUnlockedAndOneShip) {
    ASSERT_FALSE(fs::exists(File()));
    Scene();
    const CustomData d = OnDisk();
    EXPECT_EQ(d.levels, FirstRunLevels());
    EXPECT_EQ(d.scorePhase, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(d.finalScore, 0);
    ASSERT_TRUE(d.playerEquipmentShip.has_value());
    ASSERT_EQ(d.playerEquipmentShip->size(), 1u);
    EXPECT_EQ((*d.playerEquipmentShip)[0], PlayerEquipmentShip({}, {}, 0));
    EXPECT_TRUE(d.scoresBoss1.empty());
    ASSERT_EQ(Events("save_written").size(), 1u);
    EXPECT_EQ(Events("save_written")[0]["file"], "ruzare-1");
}

struct Win {
    const char* name;
    int boss;
    std::vector<std::array<int, 2>> phases; // {phase, score} in order, each in a fresh scene
    std::array<int, 3> scorePhase;
    size_t runsBoss1, runsBoss2, runsBoss3;
    std::vector<Level> levels;
};

class SaveDataWins : public SaveData, public ::testing::WithParamInterface<Win> {};

TEST_P(SaveDataWins, StoresWhatEachPhaseWinMeans) {
    const Win& c = GetParam();
    Scene();
    for (auto [phase, score] : c.phases) Scene()->SaveScoreProcess(phase, score, c.boss);
    const CustomData d = OnDisk();
    EXPECT_EQ(d.scorePhase, c.scorePhase);
    EXPECT_EQ(d.scoresBoss1.size(), c.runsBoss1);
    EXPECT_EQ(d.scoresBoss2.size(), c.runsBoss2);
    EXPECT_EQ(d.scoresBoss3.size(), c.runsBoss3);
    EXPECT_TRUE(d.scoresBoss4.empty() && d.scoresBoss5.empty());
    EXPECT_EQ(d.levels, c.levels);
    if (c.runsBoss1) {
        EXPECT_EQ(d.scoresBoss1.back(), Score({40, 55, 61}, 52)); // 156 / 3
    }
    // the first run's save, then one for every win that changed something
    const size_t stored =
        size_t(std::count_if(c.phases.begin(), c.phases.end(), [](auto p) { return p[0] >= 0 && p[0] <= 2; }));
    EXPECT_EQ(Events("save_written").size(), 1 + stored);
}

INSTANTIATE_TEST_SUITE_P(
    Save, SaveDataWins,
    ::testing::Values(Win{"FirstTwoPhasesOnlyTheirTimes",
                          0,
                          {{0, 40}, {1, 55}},
                          {40, 55, 0},
                          0,
                          0,
                          0,
                          {Level(0, 0, true, false), Level(1, 0, false, false), Level(2, 0, false, false),
                           Level(3, 0, false, false), Level(4, 0, false, false)}},
                      Win{"BossZeroRunCompletesAndUnlocksNext",
                          0,
                          {{0, 40}, {1, 55}, {2, 61}},
                          {40, 55, 61},
                          1,
                          0,
                          0,
                          {Level(0, 2, true, true), Level(1, 0, true, false), Level(2, 0, false, false),
                           Level(3, 0, false, false), Level(4, 0, false, false)}},
                      Win{"BossOneRunGoesToItsOwnList",
                          1,
                          {{0, 40}, {1, 55}, {2, 61}},
                          {40, 55, 61},
                          0,
                          1,
                          0,
                          {Level(0, 0, true, false), Level(1, 2, true, true), Level(2, 0, true, false),
                           Level(3, 0, false, false), Level(4, 0, false, false)}},
                      // the third boss keeps its runs too; the slot after it (no boss there) is unlocked
                      Win{"BossTwoRunGoesToItsOwnListUnlocksEmptySlot",
                          2,
                          {{2, 30}},
                          {0, 0, 30},
                          0,
                          0,
                          1,
                          {Level(0, 0, true, false), Level(1, 0, false, false), Level(2, 2, true, true),
                           Level(3, 0, true, false), Level(4, 0, false, false)}},
                      Win{"LastSlotUnlocksNothingBeyond",
                          4,
                          {{2, 9}},
                          {0, 0, 9},
                          0,
                          0,
                          0,
                          {Level(0, 0, true, false), Level(1, 0, false, false), Level(2, 0, false, false),
                           Level(3, 0, false, false), Level(4, 2, true, true)}},
                      // out of range: stored nowhere, and nothing breaks
                      Win{"UnknownBossAndPhaseChangeNothing",
                          9,
                          {{2, 5}, {3, 7}, {-1, 7}},
                          {0, 0, 5},
                          0,
                          0,
                          0,
                          {Level(0, 0, true, false), Level(1, 0, false, false), Level(2, 0, false, false),
                           Level(3, 0, false, false), Level(4, 0, false, false)}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SaveData, PhaseTimesNearIntMaxAverageWithoutOverflow) {
    const int big = std::numeric_limits<int>::max();
    WinBoss(0, {big, big, big - 3});
    const CustomData d = OnDisk();
    ASSERT_EQ(d.scoresBoss1.size(), 1u);
    EXPECT_EQ(d.scoresBoss1.back(), Score({big, big, big - 3}, big - 1));
    EXPECT_TRUE(d.levels[0].Completed);
}

TEST_F(SaveData, TwelfthRunIsNotStoredButStillCompletes) {
    for (int run = 0; run < 12; ++run) WinBoss(1, {10 + run, 20, 30});
    const CustomData d = OnDisk();
    ASSERT_EQ(d.scoresBoss2.size(), 11u);
    EXPECT_EQ(d.scoresBoss2.back().ScoreCur[0], 20); // the eleventh run, not the twelfth
    EXPECT_TRUE(d.levels[1].Completed);
}

// Replaying an earlier boss must not take back a later boss's completion: the menu opens its
// pages from those flags.
TEST_F(SaveData, ReplayingAnEarlierBossKeepsLaterProgress) {
    WinBoss(0, {40, 55, 61});
    WinBoss(1, {30, 30, 30});
    WinBoss(0, {39, 50, 60});
    const CustomData d = OnDisk();
    EXPECT_EQ(d.levels[0], Level(0, 2, true, true));
    EXPECT_EQ(d.levels[1], Level(1, 2, true, true));
    EXPECT_EQ(d.levels[2], Level(2, 0, true, false));
    EXPECT_EQ(d.scoresBoss1.size(), 2u);
}

TEST_F(SaveData, RecordWithoutShipsGetsThemInMemoryAndOnTheNextSave) {
    CustomData old = FullRecord();
    old.playerEquipmentShip.reset();
    std::string err;
    ASSERT_TRUE(SaveStorage(saveDir.string()).Write("ruzare-1", CustomData::kVersion, old.Encode(), err)) << err;
    const std::string bytes = ReadFile(File());
    SetLogLevel(LogLevel::Debug);
    Scene();
    ASSERT_TRUE(save->customData.playerEquipmentShip.has_value());
    EXPECT_EQ(save->customData.playerEquipmentShip->size(), 1u);
    EXPECT_EQ(save->customData.levels, old.levels);
    EXPECT_EQ(LogLinesContaining("has no ships list"), 1);
    EXPECT_EQ(ReadFile(File()), bytes) << "loading alone writes nothing";
    save->SaveScoreProcess(0, 12, 0);
    EXPECT_TRUE(OnDisk().playerEquipmentShip.has_value());
    // a record that has them says so, for the developer only
    ClearCapturedLog();
    Scene();
    EXPECT_EQ(LogLinesContaining("loaded with its ships list"), 1);
    EXPECT_EQ(LogLinesContaining("has no ships list"), 0);
    SetLogLevel(LogLevel::Info);
    ClearCapturedLog();
    Scene();
    EXPECT_EQ(LogLinesContaining("ships list"), 0) << "every boss scene loads the save: the line is debug";
}

struct Fault {
    const char* name;
    std::string (*make)(const std::string& good);
    const char* inLog;
};

class SaveDataBadFile : public SaveData, public ::testing::WithParamInterface<Fault> {};

// Whatever is wrong with the file, the game starts from a fresh record, the bad file is kept
// aside byte for byte, one log line names it, and the fresh record is on disk for the next scene.
TEST_P(SaveDataBadFile, IsKeptAsideAndTheGameStartsFresh) {
    WinBoss(0, {40, 55, 61});
    const std::string bad = GetParam().make(ReadFile(File()));
    WriteFile(File(), bad);
    ClearCapturedLog();
    GlobalTracer().CaptureToMemory(true);
    Scene();
    EXPECT_EQ(save->customData.levels, FirstRunLevels());
    EXPECT_EQ(ReadFile(saveDir / "ruzare-1.bad"), bad);
    EXPECT_EQ(OnDisk().levels, FirstRunLevels());
    ASSERT_EQ(CapturedLog().size(), 1u) << (CapturedLog().empty() ? "" : CapturedLog()[0]);
    const std::string& line = CapturedLog()[0];
    EXPECT_NE(line.find(File().string()), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().inLog), std::string::npos) << line;
    EXPECT_NE(line.find("ruzare-1.bad"), std::string::npos) << line;
    ASSERT_EQ(Events("save_set_aside").size(), 1u);
    EXPECT_EQ(Events("save_set_aside")[0]["kept_as"], "ruzare-1.bad");
    // a second bad file later is kept beside the first
    WriteFile(File(), "junk");
    Scene();
    EXPECT_EQ(ReadFile(saveDir / "ruzare-1.bad"), bad);
    EXPECT_EQ(ReadFile(saveDir / "ruzare-1.bad.2"), "junk");
}

INSTANTIATE_TEST_SUITE_P(
    Save, SaveDataBadFile,
    ::testing::Values(Fault{"Empty", [](const std::string&) { return std::string(); }, "empty file"},
                      Fault{"Truncated", [](const std::string& g) { return g.substr(0, g.size() / 2); }, "torn record"},
                      Fault{"RandomBytes",
                            [](const std::string&) {
                                std::mt19937 rng(11);
                                std::string s(1000, '\0');
                                for (char& c : s) c = char(rng());
                                return s;
                            },
                            "not a save record"},
                      Fault{"NewerVersion",
                            [](const std::string& g) {
                                return SaveStorage::Frame(CustomData::kVersion + 1, g.substr(SaveStorage::kHeaderSize));
                            },
                            "newer version"},
                      // framed correctly, so only the record's own reader can tell
                      Fault{"SoundFrameGarbageInside",
                            [](const std::string&) {
                                return SaveStorage::Frame(CustomData::kVersion, "\x03\0\0\0\xff\xff\xff\x7f");
                            },
                            "not a save record"},
                      // a sound record without the levels would take no win from here on
                      Fault{"NoLevelsField",
                            [](const std::string& g) {
                                // the field renamed: a reader skips it as a later game's field
                                std::string payload = g.substr(SaveStorage::kHeaderSize);
                                payload.replace(payload.find("levels"), 6, "levelz");
                                return SaveStorage::Frame(CustomData::kVersion, payload);
                            },
                            "levels"},
                      Fault{"EmptyLevels",
                            [](const std::string&) {
                                CustomData d;
                                d.levels.clear();
                                return SaveStorage::Frame(CustomData::kVersion, d.Encode());
                            },
                            "levels"}),
    [](const auto& p) { return std::string(p.param.name); });

// The game killed while writing the last phase's score, after any number of bytes: the next
// scene reads the progress saved before, in full.
TEST_F(SaveData, KilledWhileSavingKeepsTheLastGoodProgress) {
    WinBoss(0, {40, 55, 61});
    const CustomData good = OnDisk();
    const std::string goodBytes = ReadFile(File());
    Scene()->SaveScoreProcess(2, 99, 1); // measure the file this save writes when it succeeds
    const size_t size = ReadFile(File()).size();
    WriteFile(File(), goodBytes);
    for (size_t k = 0; k < size; k += 3) {
        Scene();
        SaveStorage::SetWriteFaultForTests(SaveStorage::WriteFault{k, true});
        save->SaveScoreProcess(2, 99, 1); // would complete boss 1
        SaveStorage::SetWriteFaultForTests(std::nullopt);
        Scene();
        ASSERT_EQ(save->customData, good) << "cut after " << k << " bytes";
        ASSERT_FALSE(fs::exists(saveDir / "ruzare-1.bad")) << k;
    }
    EXPECT_FALSE(Events("save_write_failed").empty());
}

// A disk failing any one step of writing the last phase's score: the save is traced as failed,
// never as written, the log names the file, and the next scene reads the progress saved before
// (or, when only the folder flush failed, the new progress, whole).
TEST_F(SaveData, ADiskFailingAtAnyStepIsReportedAndKeepsTheLastGoodProgress) {
    SetLogCapture(true);
    for (const testsupport::StepFailure& f : testsupport::EveryStepFailure()) {
        SCOPED_TRACE(f.Label());
        fs::remove(File());
        WinBoss(0, {40, 55, 61});
        const CustomData good = OnDisk();
        Scene();
        const size_t written = Events("save_written").size(), failed = Events("save_write_failed").size();
        ClearCapturedLog();
        {
            testsupport::FailingStep failing(f);
            save->SaveScoreProcess(2, 99, 1); // would complete boss 1
        }
        EXPECT_EQ(Events("save_written").size(), written);
        EXPECT_EQ(Events("save_write_failed").size(), failed + 1);
        bool named = false;
        for (const std::string& line : CapturedLog()) named = named || line.find(File().string()) != std::string::npos;
        EXPECT_TRUE(named) << "no log line names " << File();
        const CustomData after = (Scene(), save->customData);
        if (f.newInPlace()) EXPECT_TRUE(after.levels.at(1).Completed);
        else EXPECT_EQ(after, good);
        EXPECT_FALSE(fs::exists(saveDir / "ruzare-1.bad"));
    }
    SetLogCapture(false);
}

} // namespace
} // namespace rf::hudtest
