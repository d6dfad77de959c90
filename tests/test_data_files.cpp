// Reading the game's files: every reader refuses a file over its kind's limit before reading it,
// names the file and the fault, and every JSON data file takes comments.
#include "platform/animation.hpp"
#include "platform/data_json.hpp"
#include "platform/file_io.hpp"
#include "platform/input_script.hpp"
#include "platform/prefs.hpp"
#include "platform/project.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace rf {
namespace {

namespace fs = std::filesystem;

// Each test gets its own directory under the system's temporary folder, made before the body runs
// and removed after it. The helpers place their files there, so tests share no files and may reuse
// names such as build.json.
class DataFiles : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        std::random_device rd;
        // Two random draws go into the name, so test processes running side by side do not end up
        // writing to, or deleting, each other's directory.
        dir = fs::temp_directory_path() / ("rf_data_files_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing, so a
        // leftover file does not turn a passed test into a failed one.
        fs::remove_all(dir, ec);
    }
    // Takes a name relative to the test's directory, makes the folders in between
    // ("scenes/First.json" needs scenes), and replaces a file already there. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before the path is
    // returned.
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Large on paper, nothing on disk: a reader that reads before checking the size would take
    // the whole of it into memory.
    std::string Sparse(const std::string& name, uint64_t bytes) const {
        const std::string p = Write(name, "{");
        // Growing the file leaves the brace in front and makes the rest read as zero bytes, so the
        // content is not valid JSON at any size above one byte.
        fs::resize_file(p, bytes);
        return p;
    }
};

// Each part must occur somewhere in the message; their order is not checked. An empty part is
// found in any string, which is how a row without a kind passes.
void ExpectMentions(const std::string& error, std::initializer_list<std::string> parts) {
    for (const std::string& part : parts) EXPECT_NE(error.find(part), std::string::npos) << error;
}

TEST_F(DataFiles, EveryReaderRefusesAFileOverItsLimitUnread) {
    struct Case {
        const char* label;
        const char* file;
        uint64_t limit;
        const char* kind;
        // One signature for all readers: dir serves those that find the file from a project root,
        // path those that are handed the file itself. The result is true when the load succeeded,
        // so every row is expected to return false.
        std::function<bool(const std::string& dir, const std::string& path, std::string& error)> read;
    };
    const uint64_t data = file_kind::kData.maxBytes;
    const Case cases[] = {
        {"data file", "x.json", data, "data file",
         [](const std::string&, const std::string& p, std::string& e) { return ReadJsonFile(p, e).has_value(); }},
        {"scene", "scenes/Huge.json", data, "data file",
         [](const std::string& d, const std::string&, std::string& e) {
             World w;
             // The scene is reached by its place in the build list: index 0 is "Huge", and the
             // error has to name scenes/Huge.json under this root.
             w.SetBuildList({"Huge"}, d);
             return w.LoadSceneNow(0, e);
         }},
        {"template", "templates/huge.json", data, "data file",
         [](const std::string& d, const std::string&, std::string& e) {
             return LoadTemplateFile(d, "huge", e) != nullptr;
         }},
        {"build list", "build.json", data, "data file",
         [](const std::string& d, const std::string&, std::string& e) {
             World w;
             return LoadProject(w, d, e);
         }},
        {"animation clip", "a.clip.json", data, "data file",
         [](const std::string&, const std::string& p, std::string& e) { return LoadClip(p, e).has_value(); }},
        {"animation controller", "a.controller.json", data, "data file",
         [](const std::string&, const std::string& p, std::string& e) { return LoadController(p, e).has_value(); }},
        {"input script", "drill.txt", file_kind::kInputScript.maxBytes, "input script",
         [](const std::string&, const std::string& p, std::string& e) { return ParseInputScript(p, e).has_value(); }},
        {"preferences", "prefs.txt", file_kind::kPrefs.maxBytes, "",
         [](const std::string&, const std::string& p, std::string& e) {
             PrefStore prefs;
             return prefs.Open(p, e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One byte over is the smallest size that must be refused, which pins the limit exactly.
        // With a limit of 1000, the file would have 1001 bytes and the message would have to
        // contain "too large: 1001 bytes".
        const std::string path = Sparse(c.file, c.limit + 1);
        std::string error;
        EXPECT_FALSE(c.read(dir.string(), path, error));
        ExpectMentions(error, {path, c.kind, "too large: " + std::to_string(c.limit + 1) + " bytes"});
        // Removes the first component of the relative path: the whole scenes folder for
        // "scenes/Huge.json", just the file for "x.json". Each row therefore starts with no
        // oversized file left by an earlier one.
        fs::remove_all(dir / fs::path(c.file).begin()->string());
    }
    // At the limit is still a file of the kind: the data file reader goes on to parse it.
    const std::string atLimit = Sparse("edge.json", data);
    std::string error;
    EXPECT_FALSE(ReadJsonFile(atLimit, error));
    // The parser's complaint shows that the size check let the file through; a limit compared with
    // >= would report "too large" here instead.
    ExpectMentions(error, {atLimit, "not valid JSON"});
}

TEST_F(DataFiles, ReadsNameMissingFilesAndThingsThatAreNotFiles) {
    fs::create_directories(dir / "folder.json");
    const std::string pipe = (dir / "pipe.json").string();
    // No one ever opens this pipe for writing, so a plain blocking open for reading would hang the
    // test. The reader has to find out what the path is first. The assertion stops the test if the
    // pipe could not be made, as that row would then be looking at a missing file.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const char* label;
        std::string path;
        const char* why;
    } cases[] = {
        {"missing", (dir / "none.json").string(), "missing"},
        {"a folder", (dir / "folder.json").string(), "not a regular file"},
        {"a named pipe (never waited on)", pipe, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_FALSE(ReadJsonFile(c.path, error));
        // The whole message is compared, not a part of it, so the path, the fixed wording and the
        // reason must all match, with nothing added.
        EXPECT_EQ(error, c.path + ": cannot read the data file: " + c.why);
    }
}

TEST_F(DataFiles, EveryKindOfDataFileTakesComments) {
    // Every file below starts with both comment styles and has another comment inside its body, so
    // skipping only leading comments would not be enough.
    const std::string lead = "// written by hand\n/* a block\n   over lines */\n";
    Write("build.json", lead + R"({"scenes": ["First"] /* one scene */})");
    Write("physics.json", lead + R"({"layers": ["Default", "Player"], // the player's own
                                     "ignore": [["Player", "Player"]]})");
    Write("scenes/First.json", lead + R"({"scene": "First", "objects": [
                                          {"name": "A"}, // the first
                                          {"template": "thing", "name": "B"}]})");
    Write("templates/thing.json", lead + R"({"name": "Thing" /* stored */})");
    const std::string clip = Write("anim/door.clip.json", lead + R"({"length": 1, // seconds
        "tracks": [{"property": "alpha", "keys": [[0, 0], [1, 1]]}]})");
    // The clip is named relative to the controller's own folder: "door.clip.json" stands for
    // anim/door.clip.json, not for a file in the project root.
    const std::string controller = Write("anim/door.controller.json", lead + R"({"entry": "Open",
        "states": {"Open": {"clip": "door.clip.json"} /* file beside this one */}})");

    World w;
    w.MakeCurrent();
    std::string error;
    // This has to come before the scene load, which asks for index 0 of the build list read here.
    // A failure ends the test, since the later checks would only repeat it.
    ASSERT_TRUE(LoadProject(w, dir.string(), error)) << error;
    EXPECT_EQ(w.buildList(), std::vector<std::string>{"First"});
    EXPECT_NE(w.LayerMask(w.LayerIndex("Default")), w.LayerMask(w.LayerIndex("Player")));
    ASSERT_TRUE(w.LoadSceneNow(0, error)) << error;
    EXPECT_NE(w.FindPath("A"), nullptr);
    // The template stores the name "Thing" while the scene entry says "B"; finding "B" shows that
    // the template was read and that the entry's name wins.
    EXPECT_NE(w.FindPath("B"), nullptr);
    auto c = LoadClip(clip, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->tracks.size(), 1u);
    auto k = LoadController(controller, error);
    ASSERT_TRUE(k) << error;
    EXPECT_EQ(k->clips.size(), 1u);
}

TEST(DataJson, ParseFaultsNameTheFileLineAndColumn) {
    // Lines and columns count from 1, and comments count towards both. In the first text the
    // second line is a space, "b" in quotes, a colon, a space and the brace, which puts the fault
    // at column 7. When the text simply ends, the column is one past its last character: 24
    // characters give column 25, and an empty text gives column 1.
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"{\"a\": 1,\n \"b\": }", "x.json: not valid JSON at line 2, column 7: "},
        {"// fine\n/* fine */\n{\"a\": tru}", "x.json: not valid JSON at line 3, column 10: "},
        {"{\"a\": 1} /* never closed", "x.json: not valid JSON at line 1, column 25: "},
        {"", "x.json: not valid JSON at line 1, column 1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseDataJson(c.text, "x.json", error));
        // rfind with position 0 can only match at the start, so this is a prefix check. The
        // parser's explanation after the colon is left open, except that the library's exception
        // tag must not show in it.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
}

// The data reader must build exactly the document nlohmann's parser builds from the same text:
// the same kinds of value (an unsigned, a signed or a double number), the same bits of every
// double, the last of a key given twice; and refuse what it refuses.
void ExpectSameDocument(const Json& got, const Json& want, const std::string& at) {
    // The assertion leaves only this call, before the code below reads a value as a kind it is
    // not. In a nested call the caller carries on with its remaining members, so one run can
    // report several differences.
    ASSERT_EQ(got.type(), want.type()) << at;
    if (want.is_number_float()) {
        const double a = got.get<double>(), b = want.get<double>();
        // Comparing bytes tells -0.0 from 0.0, which == treats as equal, and catches a difference
        // in the last bit.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << at << ": " << a << " against " << b;
    } else if (want.is_object()) {
        // Equal sizes together with every wanted key being present mean that the key sets are the
        // same, so walking one side is enough.
        ASSERT_EQ(got.size(), want.size()) << at;
        for (auto it = want.begin(); it != want.end(); ++it) {
            ASSERT_TRUE(got.contains(it.key())) << at << "/" << it.key();
            ExpectSameDocument(got.at(it.key()), *it, at + "/" + it.key());
        }
    } else if (want.is_array()) {
        ASSERT_EQ(got.size(), want.size()) << at;
        for (size_t i = 0; i < want.size(); ++i) ExpectSameDocument(got[i], want[i], at + "/" + std::to_string(i));
    } else {
        EXPECT_EQ(got, want) << at;
    }
}

// With exceptions off, the library returns a discarded value for a bad text, which becomes nullopt
// here. A valid "null" text still comes back as a value, so it is not mistaken for a refusal.
std::optional<Json> ReferenceParse(std::string_view text) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

TEST(DataJson, ReadsEveryTextAsTheReferenceParserDoes) {
    // The rows carry no expected result, as the reference parser decides it. Several sit on either
    // side of an edge: 18446744073709551615 is the largest unsigned 64-bit integer and
    // -9223372036854775808 the smallest signed one, and the number just past each no longer fits
    // an integer.
    const char* texts[] = {
        "0",
        "-0",
        "7",
        "-7",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "0.1",
        "-0.0",
        "1.5E+3",
        "2e-3",
        "1e400",
        "-1e400",
        "1e-400",
        "123456789012345678901234567890",
        "0.30000000000000004",
        "0.000000000000000000001",
        "-0.0000000000000000000001",
        "123456789012345.6",
        "12345678901234.5",
        "999999999999999.9",
        "99999999999999.99",
        "0.1e1",
        "[-20.0, 15.0, 0.0, 2.5, 4.0, 0.125, 1.1]",
        "[1, [2, [3]], {}, []]",
        R"({"a": 1, "a": [2], "b": {"c": null, "d": true, "e": false}})",
        // keys out of their order, and given again after others (last value wins, containers and
        // scalars over each other), prefixes of each other, empty, past ASCII
        R"({"z": 1, "b": 2, "y": [3], "a": {"k": 4}, "b": 5, "z": {"n": 6}, "a": 7})",
        R"({"ab": 1, "a": 2, "abc": 3, "": 4, "a": [5, {"b": 1, "a": 2, "b": 3}], "": {}})",
        "{\"\xc3\xa9\": 1, \"z\": 2, \"\xc3\xa9\": 3, \"A\": 4, \"\xc3\xa9t\\u00e9\": 5}",
        R"("\u00e9\ud83d\ude00 \"q\" \\ \/ \n")",
        "\"\\u0000x\"",
        "\"caf\xc3\xa9\"",
        "\xef\xbb\xbf{\"bom\": 1}",
        "// lead\n{\"x\": /* inside */ [1, 2]} // end",
        " \t\r\n[ ]\n",
        // refused by both
        "[1,]",
        "{\"a\" 1}",
        "\"\xff\"",
        "tru",
        "01",
        "1.",
        "NaN",
        "[1] x",
        "{\"a\": 1,}",
        "\"tab\there\"",
        "\"\\ud800\"",
        "/* open",
        "",
        "{",
        "+1",
        ".5",
        "[1 2]",
        // the text ends inside a character of two, three or four bytes (long enough to sit in a
        // buffer of its own size, where reading past the end shows)
        "\"a long string that ends\xc3",
        "\"+++++++++++++++++++++++++++++++++++++++'\xec",
        "[\"still in a list, then cut\xf0\x9f",
        "{\"a key cut in the middle\xe2\x82",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string error;
        const auto got = ParseDataJson(text, "x.json", error);
        const auto want = ReferenceParse(text);
        // Both must accept or both refuse; stopping here also keeps the dereferences below from
        // touching an empty optional.
        ASSERT_EQ(bool(got), bool(want)) << error;
        if (want) ExpectSameDocument(*got, *want, "");
        else EXPECT_EQ(error.rfind("x.json: not valid JSON", 0), 0u) << error;
    }
    // plain decimals of every length and point position, as data is written: the same bits
    uint64_t seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // Dropping 11 bits leaves 53, so the number is at most 9007199254740991, which has 16
        // digits. The next line keeps between one digit and all of them, and never lengthens the
        // string.
        std::string digits = std::to_string(seed >> 11);
        digits.resize(size_t(1 + (seed >> 7) % digits.size()));
        // Index of the last digit before the point, so at least one digit always stands in front
        // of it, as JSON requires. Digits "1234" with point 1 give "12.34"; with point 3 nothing
        // is left over and a zero is added, giving "1234.0".
        const size_t point = size_t((seed >> 3) % digits.size());
        std::string text = (seed & 1 ? "-" : "") + digits.substr(0, point + 1) + "." +
                           (point + 1 < digits.size() ? digits.substr(point + 1) : std::string("0"));
        SCOPED_TRACE(text);
        std::string error;
        const auto got = ParseDataJson(text, "x.json", error);
        const auto want = ReferenceParse(text);
        // Agreement is not enough here: each generated text is valid JSON, so a refusal by both is
        // a failure too.
        ASSERT_TRUE(got && want) << error;
        ExpectSameDocument(*got, *want, "");
    }
    // a zero byte past a whole document (the fast reader would stop there)
    for (const std::string& text : {std::string("{}\0x", 4), std::string("[1]\0", 4)}) {
        std::string error;
        EXPECT_EQ(bool(ParseDataJson(text, "x.json", error)), bool(ReferenceParse(text))) << error;
    }
    // and every file the game ships
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(RINGFIRE_DATA_DIR)) {
        // extension() gives only the last suffix, so names such as door.clip.json are included.
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::ifstream in(e.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        const auto got = ParseDataJson(text, e.path().string(), error);
        const auto want = ReferenceParse(text);
        ASSERT_TRUE(got && want) << e.path() << ": " << error;
        ExpectSameDocument(*got, *want, e.path().string());
        ++files;
    }
    // A wrong or nearly empty data directory would let the loop pass having compared little or
    // nothing; the count makes that fail.
    EXPECT_GT(files, 100);
}

} // namespace
} // namespace rf
