// The record storage under the save file: framing, refusal of damaged and foreign files before
// anything reads their payload, atomic replacement under a crash or a full disk at any byte, and
// keeping bad files aside without ever overwriting an earlier one.
#include "platform/save_storage.hpp"
#include "write_faults.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace rf {
namespace {

namespace fs = std::filesystem;
using Status = SaveStorage::ReadStatus;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void WriteFile(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

class SaveStorageTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("ringfire_storage_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    SaveStorage store{dir.string()};
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        SaveStorage::SetWriteFaultForTests(std::nullopt);
        fs::remove_all(dir);
    }
    std::string Write(std::string_view payload, uint32_t version = 1) {
        std::string err;
        EXPECT_TRUE(store.Write("rec", version, payload, err)) << err;
        return err;
    }
};

TEST_F(SaveStorageTest, RoundTripsAndLeavesNoTemporaryFile) {
    const std::string payload("progress\0with\xff binary", 22);
    Write(payload, 3);
    auto r = store.Read("rec", 3);
    ASSERT_EQ(r.status, Status::Ok) << r.problem;
    EXPECT_EQ(r.payload, payload);
    EXPECT_EQ(r.version, 3u);
    const std::string bytes = ReadFile(dir / "rec");
    EXPECT_EQ(bytes.substr(0, 4), "RFSV");
    EXPECT_EQ(bytes.size(), SaveStorage::kHeaderSize + payload.size());
    EXPECT_FALSE(fs::exists(dir / "rec.tmp"));
    // an empty record is a record too
    Write("");
    EXPECT_EQ(store.Read("rec", 1).status, Status::Ok);
    EXPECT_EQ(store.Read("absent", 1).status, Status::Missing);
}

struct BadFile {
    const char* name;
    std::string (*make)(const std::string& good); // from a good file's bytes
    Status expect;
    const char* inProblem;
};

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(rng() & 0xff);
    return s;
}

class SaveStorageBadFile : public SaveStorageTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SaveStorageBadFile, IsRefusedWithAProblemNamingTheFile) {
    Write(std::string(300, 'x'));
    const std::string good = ReadFile(dir / "rec");
    WriteFile(dir / "rec", GetParam().make(good));
    auto r = store.Read("rec", 1);
    EXPECT_EQ(r.status, GetParam().expect);
    EXPECT_TRUE(r.payload.empty());
    EXPECT_NE(r.problem.find((dir / "rec").string()), std::string::npos) << r.problem;
    EXPECT_NE(r.problem.find(GetParam().inProblem), std::string::npos) << r.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Save, SaveStorageBadFile,
    ::testing::Values(
        BadFile{"Empty", [](const std::string&) { return std::string(); }, Status::Damaged, "empty"},
        BadFile{"ShorterThanHeader", [](const std::string& g) { return g.substr(0, 11); }, Status::Damaged, "header"},
        BadFile{"TruncatedPayload", [](const std::string& g) { return g.substr(0, g.size() - 1); }, Status::Damaged,
                "torn"},
        BadFile{"TrailingBytes", [](const std::string& g) { return g + "zz"; }, Status::Damaged, "torn"},
        BadFile{"RandomBytes", [](const std::string&) { return RandomBytes(4096, 7); }, Status::Damaged, "magic"},
        BadFile{"FlippedPayloadBit",
                [](const std::string& g) {
                    std::string b = g;
                    b[SaveStorage::kHeaderSize + 100] ^= 0x10;
                    return b;
                },
                Status::Damaged, "checksum"},
        // a flipped length would pass the size check only if the file changed size with it
        BadFile{"FlippedVersionBit",
                [](const std::string& g) {
                    std::string b = g;
                    b[4] ^= 0x02;
                    return b;
                },
                Status::Damaged, "checksum"},
        BadFile{"HugeLengthClaim",
                [](const std::string& g) {
                    std::string b = g;
                    for (int i = 8; i < 16; ++i) b[size_t(i)] = char(0xff);
                    return b;
                },
                Status::Damaged, "torn"},
        BadFile{"NewerVersion", [](const std::string&) { return SaveStorage::Frame(2, std::string(300, 'x')); },
                Status::TooNew, "newer version"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SaveStorageTest, OversizedFileIsRefusedWithoutBeingRead) {
    {
        std::ofstream out(dir / "rec", std::ios::binary);
        out << "RFSV";
        out.seekp(std::streamoff(SaveStorage::kMaxPayload + 64));
        out << 'x'; // sparse: large on paper, nothing on disk
    }
    auto r = store.Read("rec", 1);
    EXPECT_EQ(r.status, Status::Damaged);
    EXPECT_NE(r.problem.find("too large"), std::string::npos) << r.problem;
}

// A process killed after k bytes of the new file (temporary file left behind) or a disk that
// fills up at byte k (cleaned up): for every k the previous record still reads back whole, and
// the next save after the crash succeeds.
TEST_F(SaveStorageTest, AWriteCutShortAtAnyByteLeavesThePreviousRecord) {
    const std::string before = "the player's last good progress";
    const std::string after(200, 'n');
    Write(before);
    const size_t total = SaveStorage::kHeaderSize + after.size();
    for (bool killed : {true, false}) {
        for (size_t k = 0; k < total; ++k) {
            SaveStorage::SetWriteFaultForTests(SaveStorage::WriteFault{k, killed});
            std::string err;
            ASSERT_FALSE(store.Write("rec", 1, after, err)) << "k=" << k;
            EXPECT_NE(err.find("is unchanged"), std::string::npos) << err;
            SaveStorage::SetWriteFaultForTests(std::nullopt);
            auto r = store.Read("rec", 1);
            ASSERT_EQ(r.status, Status::Ok) << "k=" << k << ": " << r.problem;
            ASSERT_EQ(r.payload, before) << "k=" << k;
            ASSERT_EQ(fs::exists(dir / "rec.tmp"), killed) << "k=" << k;
        }
    }
    Write(after);
    EXPECT_EQ(store.Read("rec", 1).payload, after);
}

// What a killed process or another program may leave where the temporary file goes: the write
// removes it (a link itself, never what it points to) and creates its own file afresh.
TEST_F(SaveStorageTest, AnythingInPlaceOfTheTemporaryFileIsReplacedNotWrittenThrough) {
    const fs::path victim = dir / "victim";
    const struct {
        const char* label;
        void (*plant)(const fs::path& tmp, const fs::path& victim);
    } cases[] = {
        {"a stale temporary file", [](const fs::path& tmp, const fs::path&) { WriteFile(tmp, "half a rec"); }},
        {"a link to another file", [](const fs::path& tmp, const fs::path& v) { fs::create_symlink(v, tmp); }},
        {"a dangling link",
         [](const fs::path& tmp, const fs::path& v) { fs::create_symlink(v.string() + "-missing", tmp); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(victim, "someone else's file");
        c.plant(dir / "rec.tmp", victim);
        Write("new progress");
        EXPECT_EQ(store.Read("rec", 1).payload, "new progress");
        EXPECT_EQ(ReadFile(victim), "someone else's file");
        EXPECT_FALSE(fs::is_symlink(dir / "rec")) << "the record is a file of its own";
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "rec.tmp")));
        EXPECT_FALSE(fs::exists(victim.string() + "-missing"));
    }
}

// A disk that fails any one system call of the write: the write says so, naming the file, and the
// previous record still reads back whole (or, when only the folder flush failed, the new one).
// Nothing is left behind, and the next write once the disk is well again succeeds.
TEST_F(SaveStorageTest, ASystemCallFailingAtAnyStepIsAFailureAndKeepsAWholeRecord) {
    const std::string before = "the player's last good progress";
    for (const testsupport::StepFailure& f : testsupport::EveryStepFailure()) {
        SCOPED_TRACE(f.Label());
        Write(before);
        std::string err;
        {
            testsupport::FailingStep failing(f);
            EXPECT_FALSE(store.Write("rec", 1, "newer progress", err));
        }
        EXPECT_NE(err.find((dir / "rec").string()), std::string::npos) << err;
        EXPECT_NE(err.find(std::strerror(f.err)), std::string::npos) << err;
        auto r = store.Read("rec", 1);
        ASSERT_EQ(r.status, Status::Ok) << r.problem;
        EXPECT_EQ(r.payload, f.newInPlace() ? "newer progress" : before);
        EXPECT_NE(err.find(f.newInPlace() ? "power cut" : "is unchanged"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "rec.tmp")));
        Write("newer progress");
        EXPECT_EQ(store.Read("rec", 1).payload, "newer progress");
    }
}

// An interrupted write system call is tried again, not reported as a failure.
TEST_F(SaveStorageTest, AnInterruptedWriteIsRetried) {
    int interrupted = 0;
    SetWriteStepFaultForTests(
        [&](WriteStep s, const std::string&) { return s == WriteStep::Write && interrupted++ < 2 ? EINTR : 0; });
    std::string err;
    EXPECT_TRUE(store.Write("rec", 1, "progress", err)) << err;
    SetWriteStepFaultForTests(nullptr);
    EXPECT_EQ(interrupted, 3);
    EXPECT_EQ(store.Read("rec", 1).payload, "progress");
}

TEST_F(SaveStorageTest, SetAsideKeepsEveryBadCopy) {
    std::string err;
    for (int i = 0; i < 3; ++i) {
        WriteFile(dir / "rec", "bad " + std::to_string(i));
        const std::string kept = store.SetAside("rec", err);
        ASSERT_FALSE(kept.empty()) << err;
        EXPECT_FALSE(fs::exists(dir / "rec"));
    }
    EXPECT_EQ(ReadFile(dir / "rec.bad"), "bad 0");
    EXPECT_EQ(ReadFile(dir / "rec.bad.2"), "bad 1");
    EXPECT_EQ(ReadFile(dir / "rec.bad.3"), "bad 2");
    // nothing to move: an error, no file invented
    EXPECT_TRUE(store.SetAside("rec", err).empty());
    EXPECT_NE(err.find("rec"), std::string::npos);
}

TEST_F(SaveStorageTest, IdentifiersThatAreNotPlainFileNamesAreRefused) {
    for (const char* id : {"", ".", "..", "../escape", "a/b", "/abs", "tab\there"}) {
        std::string err;
        EXPECT_FALSE(store.Write(id, 1, "x", err)) << id;
        EXPECT_NE(err.find("refused the identifier"), std::string::npos) << err;
        EXPECT_FALSE(store.Exists(id)) << id;
        EXPECT_NE(store.Read(id, 1).status, Status::Ok) << id;
    }
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape"));
}

TEST_F(SaveStorageTest, WritesIntoAFolderThatDoesNotExistYet) {
    SaveStorage nested((dir / "a" / "b").string());
    std::string err;
    ASSERT_TRUE(nested.Write("rec", 1, "hi", err)) << err;
    EXPECT_EQ(nested.Read("rec", 1).payload, "hi");
}

} // namespace
} // namespace rf
