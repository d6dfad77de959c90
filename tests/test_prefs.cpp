// Tests for the preference store and the user's data folders.
#include "platform/log.hpp"
#include "platform/paths.hpp"
#include "platform/prefs.hpp"
#include "write_faults.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace rf {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder per test, removed afterwards.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = fs::temp_directory_path().string() + "/rf_prefs_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir + "/prefs.txt";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    PrefStore OpenClean() {
        PrefStore p;
        std::string error;
        EXPECT_TRUE(p.Open(file, error)) << error;
        return p;
    }
    std::string dir, file;
};

TEST_F(PrefsTest, MissingFileIsAnEmptyStoreAndTheFolderIsMade) {
    file = dir + "/config/ringfire/prefs.txt";
    PrefStore p = OpenClean();
    EXPECT_FALSE(p.HasKey("HighScore"));
    EXPECT_EQ(p.GetInt("HighScore"), 0);
    EXPECT_EQ(p.GetFloat("Volume"), 0.0f);
    EXPECT_EQ(p.GetInt("HighScore", 7), 7);
    EXPECT_FALSE(FileExists(file)) << "nothing to save yet";
    p.SetInt("HighScore", 1200);
    EXPECT_TRUE(FileExists(file));
}

TEST_F(PrefsTest, EverySetIsOnDiskAtOnceAndReadsBackExactly) {
    const float floats[] = {0.1f, -0.0f, 1.0f / 3.0f, 1e-45f, 3.4028235e38f, -123456.789f, INFINITY};
    const int ints[] = {0, -1, INT_MIN, INT_MAX, 42};
    {
        PrefStore p = OpenClean();
        for (size_t i = 0; i < std::size(floats); ++i) p.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(ints); ++i) p.SetInt("i" + std::to_string(i), ints[i]);
        // Written through already: no close or flush call needed, no temp file left.
        EXPECT_NE(ReadText(file).find("i4 int 42\n"), std::string::npos) << ReadText(file);
        EXPECT_NE(ReadText(file).find("f0 float 0.1\n"), std::string::npos) << ReadText(file);
        EXPECT_FALSE(FileExists(file + ".tmp"));
    }
    PrefStore q = OpenClean();
    for (size_t i = 0; i < std::size(floats); ++i) {
        float got = q.GetFloat("f" + std::to_string(i), 99);
        EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << floats[i] << " came back as " << got;
    }
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(q.GetInt("i" + std::to_string(i), 99), ints[i]);
}

TEST_F(PrefsTest, ReadingAsTheOtherKindGivesTheDefault) {
    PrefStore p = OpenClean();
    p.SetInt("Lives", 3);
    p.SetFloat("Sensitivity", 2.5f);
    EXPECT_EQ(p.GetFloat("Lives"), 0.0f);
    EXPECT_EQ(p.GetFloat("Lives", 9.0f), 9.0f);
    EXPECT_EQ(p.GetInt("Sensitivity"), 0);
    EXPECT_TRUE(p.HasKey("Lives"));

    // Setting the other kind replaces the key, and that survives a reopen.
    p.SetFloat("Lives", 1.5f);
    PrefStore q = OpenClean();
    EXPECT_EQ(q.GetInt("Lives"), 0);
    EXPECT_EQ(q.GetFloat("Lives"), 1.5f);
}

TEST_F(PrefsTest, DeletesAreSavedToo) {
    {
        PrefStore p = OpenClean();
        p.SetInt("a", 1);
        p.SetInt("b", 2);
        p.DeleteKey("a");
        p.DeleteKey("never-set");
    }
    {
        PrefStore p = OpenClean();
        EXPECT_FALSE(p.HasKey("a"));
        EXPECT_EQ(p.GetInt("b"), 2);
        p.DeleteAll();
    }
    PrefStore p = OpenClean();
    EXPECT_FALSE(p.HasKey("b"));
    EXPECT_TRUE(FileExists(file));
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAndTheGoodLinesSurvive) {
    const std::string damaged = "Coins int 250\n"
                                "this line is not a pref\n"
                                "Volume float 0.75\n"
                                "Stage int two\n"
                                "Music bool 1\n";
    std::ofstream(file) << damaged;

    PrefStore p;
    std::string error;
    EXPECT_FALSE(p.Open(file, error));
    EXPECT_EQ(error.rfind(file + ":2: ", 0), 0u) << error;
    EXPECT_NE(error.find("2 more bad lines"), std::string::npos) << error;
    EXPECT_NE(error.find(file + ".bad"), std::string::npos) << error;
    EXPECT_EQ(p.GetInt("Coins"), 250);
    EXPECT_EQ(p.GetFloat("Volume"), 0.75f);
    EXPECT_FALSE(p.HasKey("Stage"));

    EXPECT_EQ(ReadText(file + ".bad"), damaged);
    EXPECT_EQ(ReadText(file), "Coins int 250\nVolume float 0.75\n");
    p.SetInt("Coins", 300);
    EXPECT_EQ(OpenClean().GetInt("Coins"), 300);

    // A second damaged file must not overwrite the first one kept aside.
    std::ofstream(file) << "garbage\n";
    PrefStore q;
    EXPECT_FALSE(q.Open(file, error));
    EXPECT_EQ(ReadText(file + ".bad"), damaged);
    EXPECT_EQ(ReadText(file + ".bad.2"), "garbage\n");
}

TEST_F(PrefsTest, UnreadableFileIsReportedAndMovedAside) {
    // A folder where the file should be cannot be read as one.
    ASSERT_TRUE(EnsureDir(file));
    PrefStore p;
    std::string error;
    EXPECT_FALSE(p.Open(file, error));
    EXPECT_EQ(error.rfind(file + ": cannot read", 0), 0u) << error;
    EXPECT_TRUE(fs::is_directory(file + ".bad"));
    p.SetInt("x", 1);
    EXPECT_EQ(OpenClean().GetInt("x"), 1);
}

TEST_F(PrefsTest, KeysWithWhitespaceAreRefused) {
    PrefStore p = OpenClean();
    int writes = 0;
    p.onWrite = [&](const std::string&, const std::string&) { ++writes; };
    for (const char* key : {"high score", "line\nbreak", "tab\tkey", "", "cr\r"}) {
        p.SetInt(key, 5);
        p.SetFloat(key, 5.0f);
        EXPECT_FALSE(p.HasKey(key)) << key;
    }
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(FileExists(file));

    p.SetInt("ok", 1);
    EXPECT_EQ(ReadText(file), "ok int 1\n");
}

TEST_F(PrefsTest, OnWriteSeesTheValueAsSaved) {
    PrefStore p = OpenClean();
    std::vector<std::string> seen;
    p.onWrite = [&](const std::string& k, const std::string& v) { seen.push_back(k + "=" + v); };
    p.SetFloat("Volume", 0.1f);
    p.SetInt("Coins", -4);
    p.SetInt("Coins", -4); // same value again: still traced
    EXPECT_EQ(seen, (std::vector<std::string>{"Volume=0.1", "Coins=-4", "Coins=-4"}));
}

TEST_F(PrefsTest, AFailedWriteIsNotReportedAsWritten) {
    PrefStore p = OpenClean();
    std::vector<std::string> seen;
    p.onWrite = [&](const std::string& k, const std::string& v) { seen.push_back(k + "=" + v); };
    p.SetInt("Coins", 1);
    ASSERT_TRUE(EnsureDir(file + ".tmp")); // the temporary file cannot be made
    p.SetInt("Coins", 2);
    EXPECT_EQ(p.GetInt("Coins"), 2) << "kept in memory";
    EXPECT_EQ(seen, (std::vector<std::string>{"Coins=1"}));
    EXPECT_EQ(ReadText(file), "Coins int 1\n");
}

// A disk failing any one step of the write: the change is kept in memory but neither traced nor
// claimed as written, the log names the file, and the file keeps what it held (only a failed
// folder flush leaves the new contents in place). Once the disk is well, the next change writes
// everything the store holds.
TEST_F(PrefsTest, ASystemCallFailingAtAnyStepIsLoggedAndTheFileKeepsItsLastGoodContents) {
    SetLogCapture(true);
    for (const testsupport::StepFailure& f : testsupport::EveryStepFailure()) {
        SCOPED_TRACE(f.Label());
        fs::remove(file);
        PrefStore p = OpenClean();
        std::vector<std::string> seen;
        p.onWrite = [&](const std::string& k, const std::string& v) { seen.push_back(k + "=" + v); };
        p.SetInt("Coins", 1);
        ClearCapturedLog();
        {
            testsupport::FailingStep failing(f);
            p.SetInt("Coins", 2);
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"Coins=1"}));
        EXPECT_EQ(p.GetInt("Coins"), 2) << "kept in memory";
        EXPECT_EQ(ReadText(file), f.newInPlace() ? "Coins int 2\n" : "Coins int 1\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".tmp")));
        ASSERT_EQ(CapturedLog().size(), 1u);
        EXPECT_NE(CapturedLog()[0].find(file), std::string::npos) << CapturedLog()[0];
        EXPECT_NE(CapturedLog()[0].find(std::strerror(f.err)), std::string::npos) << CapturedLog()[0];
        p.SetInt("Volume", 5);
        EXPECT_EQ(ReadText(file), "Coins int 2\nVolume int 5\n");
    }
    SetLogCapture(false);
}

TEST_F(PrefsTest, EveryAsideNameTakenIsSaidAndTheDamagedFileStays) {
    std::ofstream(file + ".bad") << "old";
    for (int n = 2; n < 1000; ++n) std::ofstream(file + ".bad." + std::to_string(n)) << "old";
    std::ofstream(file) << "not a pref\n";
    PrefStore p;
    std::string error;
    EXPECT_FALSE(p.Open(file, error));
    EXPECT_NE(error.find(file + ".bad"), std::string::npos) << error;
    EXPECT_NE(error.find("all taken"), std::string::npos) << error;
    p.SetInt("x", 1); // in memory only: the damaged file is never written over
    EXPECT_EQ(ReadText(file), "not a pref\n");
}

TEST_F(PrefsTest, WorksInMemoryBeforeOpen) {
    PrefStore p;
    p.SetInt("a", 3);
    EXPECT_EQ(p.GetInt("a"), 3);
}

// ---------------------------------------------------------------- data folders

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* s = std::getenv(v);
            saved.emplace_back(v, s ? std::optional<std::string>(s) : std::nullopt);
        }
    }
    void TearDown() override {
        for (auto& [name, value] : saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(PathsTest, ResolvesFromOverrideXdgOrHome) {
    ::setenv("HOME", "/home/pilot", 1);
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);

    DataPaths o = ResolveDataPaths("/tmp/run1");
    EXPECT_EQ(o.dataDir, "/tmp/run1");
    EXPECT_EQ(o.configDir, "/tmp/run1");

    DataPaths x = ResolveDataPaths("");
    EXPECT_EQ(x.dataDir, "/xdg/data/ringfire");
    EXPECT_EQ(x.configDir, "/xdg/config/ringfire");

    ::unsetenv("XDG_DATA_HOME");
    ::setenv("XDG_CONFIG_HOME", "relative/dir", 1); // relative values are ignored
    DataPaths h = ResolveDataPaths("");
    EXPECT_EQ(h.dataDir, "/home/pilot/.local/share/ringfire");
    EXPECT_EQ(h.configDir, "/home/pilot/.config/ringfire");
}

TEST(Paths, JoinPathUsesOneSeparator) {
    struct Case {
        const char *a, *b, *joined;
    };
    const Case cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},   {"a//", "//b/c", "a/b/c"},
        {"", "b", "b"},    {"a", "", "a"},     {"/", "etc", "/etc"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST_F(PrefsTest, EnsureDirMakesNestedFoldersAndFailsOnAFile) {
    std::string nested = JoinPath(dir, "a/b/c");
    EXPECT_TRUE(EnsureDir(nested));
    EXPECT_TRUE(EnsureDir(nested)) << "already there is fine";
    EXPECT_TRUE(fs::is_directory(nested));

    std::ofstream(JoinPath(dir, "plain")) << "x";
    EXPECT_TRUE(FileExists(JoinPath(dir, "plain")));
    EXPECT_FALSE(EnsureDir(JoinPath(dir, "plain")));
    EXPECT_FALSE(EnsureDir(JoinPath(dir, "plain/sub")));
    EXPECT_FALSE(FileExists(JoinPath(dir, "nothing")));
}

} // namespace
} // namespace rf
