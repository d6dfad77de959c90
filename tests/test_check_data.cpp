// The data check (--check-data): broken data of every kind is refused with one message naming the
// file and the object, including what a scene only reaches in play (templates its fields hand to
// spawners and pools, animator controllers and their clips).
#include "platform/project.hpp"
#include "platform/registry.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace rf {
namespace {

namespace fs = std::filesystem;

// Copies a template in play, as bullets and pools do.
class CheckSpawner : public Behaviour {
public:
    // The JSON gives either a name, such as "bullet" for templates/bullet.json, or a whole
    // template written inline; the cases below use both forms.
    TemplateRef shot;
    // Takes an object holding a "ref" path. A bare number is the wrong kind of value, and a path
    // that leads nowhere is a dangling reference.
    ObjRef aim;
};
// Scenes use the registered name CheckDataSpawner as their "type", not the C++ name. Only the two
// fields registered here are known, which is why "shoot" and "speeed" below count as unknown
// fields.
RF_CLASS_NAMED(CheckSpawner, "CheckDataSpawner") {
    c.Field("shot", &CheckSpawner::shot).Field("aim", &CheckSpawner::aim);
}

// Gives each test a root folder of its own, in which every call to Check builds a separate data
// folder. The whole root is deleted when the test ends.
class CheckData : public ::testing::Test {
protected:
    void SetUp() override { root = testsupport::FreshTestFolder("ringfire_check"); }
    void TearDown() override { fs::remove_all(root); }

    // A data folder of its own (stored templates are read once per path) with the real physics
    // settings, the build list {"Arena"} unless given, and these files.
    bool Check(const std::vector<std::pair<std::string, std::string>>& files, std::string& err) {
        // The counter goes up on each call, giving case0, case1 and so on. Reusing a folder could
        // let a template read for an earlier case answer for a later one with the same path.
        const fs::path data = root / ("case" + std::to_string(next++));
        // An output stream does not create missing folders, so these three must exist before the
        // files are written. A case that puts a file in some other subfolder would silently write
        // nothing, as the streams are not checked.
        fs::create_directories(data / "scenes");
        fs::create_directories(data / "templates");
        fs::create_directories(data / "anim");
        fs::copy_file(RINGFIRE_DATA_DIR "/physics.json", data / "physics.json");
        // Written before the case's own files so that a case can replace it, as the empty build
        // list does. The temporary stream closes at the end of the statement, so the text is on
        // disk before the loop starts. Arena.json itself has no default; a case has to supply it.
        std::ofstream(data / "build.json") << R"({"scenes": ["Arena"]})";
        for (const auto& [path, text] : files) std::ofstream(data / path, std::ios::trunc) << text;
        return CheckAllScenes(data.string(), err);
    }

    fs::path root;
    // Starts at 0 again in each test, since googletest builds a new fixture object for every one.
    int next = 0;
};

// The counterpart to the refusals below: a check that turned everything down would pass those and
// fail here. It reads the real data folder in place, and a failure prints the message.
TEST_F(CheckData, TheGamesOwnDataPasses) {
    std::string err;
    EXPECT_TRUE(CheckAllScenes(RINGFIRE_DATA_DIR, err)) << err;
}

// Each row is one small data set with a single thing wrong. Check must return false for it, and
// the message must contain all the row's fragments, so a refusal for some unrelated reason does
// not count as a pass.
TEST_F(CheckData, BrokenDataIsRefusedNamingTheFileAndTheObject) {
    // Builds a valid JSON array of 100,000 zeros: one here and 99,999 from the loop. Since the
    // text parses, the refusal has to come from the check of the 'position' value and not from a
    // syntax error.
    std::string hugeList = "[0";
    for (int i = 1; i < 100000; ++i) hugeList += ",0";
    hugeList += "]";
    // Paths in files are relative to the data folder. The mentions are matched exactly, in any
    // order, and those with single quotes inside require the message to quote the name too.
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<const char*> mentions;
    };
    // Some rows depend on their numbers. The nested one opens and closes 500 brackets, so it is
    // balanced and only its depth can be refused. The clip length 1e39 fits a double but exceeds
    // the largest float, about 3.4e38. The shell and shard row puts its fault two steps from the
    // scene, Gun to shell to shard, so the check must follow the fields of templates it reached
    // through fields.
    const Case cases[] = {
        {"unknown class",
         {{"scenes/Arena.json", R"({"objects": [{"name": "Gun", "components": [{"type": "Cannon"}]}]})"}},
         {"Arena.json", "Gun", "Cannon"}},
        {"unknown field",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Gun", "components": [{"type": "CheckDataSpawner", "shoot": 1}]}]})"}},
         {"Arena.json", "Gun", "'shoot'"}},
        {"unknown operation in a binding",
         {{"scenes/Arena.json", R"({"objects": [{"name": "Gun", "components": [{"type": "CheckDataSpawner"},
             {"type": "Button", "onClick": [{"target": {"ref": "."}, "component": "CheckDataSpawner", "op": "Fire"}]}]}]})"}},
         {"Arena.json", "Gun", "'Fire'"}},
        {"wrong kind of value",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Gun", "components": [{"type": "CheckDataSpawner", "aim": 3}]}]})"}},
         {"Arena.json", "Gun", "aim"}},
        {"dangling reference",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Gun", "components": [{"type": "CheckDataSpawner", "aim": {"ref": "Boss/Eye"}}]}]})"}},
         {"Arena.json", "Gun", "Boss/Eye"}},
        {"cycle in the hierarchy",
         {{"scenes/Arena.json", R"({"objects": [{"name": "Gun", "template": "a"}]})"},
          {"templates/a.json", R"({"name": "A", "children": [{"template": "b"}]})"},
          {"templates/b.json", R"({"name": "B", "children": [{"template": "a"}]})"}},
         {"a > b > a", "includes itself"}},
        {"huge array where a position goes",
         {{"scenes/Arena.json", R"({"objects": [{"name": "Gun", "position": )" + hugeList + "}]}"}},
         {"Arena.json", "Gun", "'position'"}},
        {"nested past the limit",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Gun", "position": )" + std::string(500, '[') + std::string(500, ']') + "}]}"}},
         {"Arena.json", "deeper than"}},
        {"empty build list", {{"build.json", R"({"scenes": []})"}}, {"build.json", "no scene"}},
        {"a shot controller of an unknown kind",
         {{"scenes/Arena.json", R"({"objects": [{"name": "Pool", "components": [{"type": "ShotPool"}]},
             {"name": "Gun", "components": [{"type": "ShotController", "kind": "Spiral", "pool": {"ref": "Pool"}}]}]})"}},
         {"Arena.json", "Gun", "'Spiral'"}},
        {"a shot controller without a pool",
         {{"scenes/Arena.json", R"({"objects": [{"name": "Gun", "components": [{"type": "ShotController"}]}]})"}},
         {"Arena.json", "Gun", "pool"}},
        // reached only in play
        {"a template a field hands on, with an unknown class",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Gun", "components": [{"type": "CheckDataSpawner", "shot": "bullet"}]}]})"},
          {"templates/bullet.json", R"({"name": "Bullet", "components": [{"type": "Plasma"}]})"}},
         {"templates/bullet.json", "Bullet", "Plasma", "Arena.json"}},
        {"an inline template a field hands on, with an unknown field",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Gun", "components": [{"type": "CheckDataSpawner",
               "shot": {"name": "Pellet", "components": [{"type": "CheckDataSpawner", "speeed": 2}]}}]}]})"}},
         {"Pellet", "'speeed'", "Arena.json"}},
        {"a template handed on by a template handed on",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Gun", "components": [{"type": "CheckDataSpawner", "shot": "shell"}]}]})"},
          {"templates/shell.json",
           R"({"name": "Shell", "components": [{"type": "CheckDataSpawner", "shot": "shard"}]})"},
          {"templates/shard.json",
           R"({"name": "Shard", "components": [{"type": "CheckDataSpawner", "aim": {"ref": "Nowhere"}}]})"}},
         {"templates/shard.json", "Shard", "Nowhere"}},
        {"a missing template a field names",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Gun", "components": [{"type": "CheckDataSpawner", "shot": "ghost"}]}]})"}},
         {"ghost.json", "Gun"}},
        {"a missing animator controller",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Boss", "children": [{"name": "Model",
               "components": [{"type": "Animator", "controller": "boss.controller.json"}]}]}]})"}},
         {"Arena.json", "Boss/Model", "boss.controller.json"}},
        {"a controller naming a missing clip",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Boss", "components": [{"type": "Animator", "controller": "boss.controller.json"}]}]})"},
          {"anim/boss.controller.json", R"({"entry": "Idle", "states": {"Idle": {"clip": "idle.clip.json"}}})"}},
         {"Arena.json", "Boss", "boss.controller.json", "idle.clip.json"}},
        {"a clip beyond float range",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Boss", "components": [{"type": "Animator", "controller": "boss.controller.json"}]}]})"},
          {"anim/boss.controller.json", R"({"entry": "Idle", "states": {"Idle": {"clip": "idle.clip.json"}}})"},
          {"anim/idle.clip.json", R"({"length": 1e39, "loop": true})"}},
         {"Boss", "idle.clip.json", "length"}},
        {"an animator in a template a field hands on",
         {{"scenes/Arena.json",
           R"({"objects": [{"name": "Gun", "components": [{"type": "CheckDataSpawner", "shot": "drone"}]}]})"},
          {"templates/drone.json",
           R"({"name": "Drone", "components": [{"type": "Animator", "controller": "drone.controller.json"}]})"}},
         {"Drone", "drone.controller.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Fresh for each case, so text left from an earlier message cannot satisfy this one's
        // mentions.
        std::string err;
        // EXPECT rather than ASSERT keeps the loop going, so one run reports every case that goes
        // wrong. If a broken set is accepted with no message, its mentions fail as well.
        EXPECT_FALSE(Check(c.files, err));
        for (const char* m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << m << " in: " << err;
        // The whole message has to fit on one line, even when it tells of a template and the scene
        // that led to it.
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
}

// Two things here look like faults but are allowed. "/Boss" names an object of the scene, although
// the template has no such child. The bullet also hands on itself through "shot"; that is no cycle
// in the hierarchy, unlike a > b > a above, where the children contain each other. The check must
// therefore accept the template and also come to an end on it.
TEST_F(CheckData, ATemplateAFieldHandsOnMayReferToTheScene) {
    std::string err;
    EXPECT_TRUE(Check({{"scenes/Arena.json",
                        R"({"objects": [{"name": "Boss"}, {"name": "Gun", "components": [{"type": "CheckDataSpawner",
                            "shot": "bullet"}]}]})"},
                       {"templates/bullet.json",
                        R"({"name": "Bullet", "components": [{"type": "CheckDataSpawner", "shot": "bullet",
                            "aim": {"ref": "/Boss"}}]})"}},
                      err))
        << err;
}

} // namespace
} // namespace rf
