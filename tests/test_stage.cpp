// The stage table: what each scene of the game's build list is, where each boss and menu page
// starts, where a phase hands over, which page the menu opens on after a boss, and that names and
// indices it does not know lead nowhere.
#include "build_list.hpp"
#include "platform/world.hpp"
#include "state/Stage.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace rf {
namespace {

// Builds a StageTable from the build list's names and checks that lookups by index and by name
// agree, along with the boss, page and hand-over answers drawn from the same entries. Several
// tests share one table that is built on first use and handed out as const, so no test can alter
// it for another. The later tests build their own table from a changed list, or set up a World,
// whose build list and active scene feed the free functions Stages() and CurrentStage().
const StageTable& GameTable() {
    static const StageTable table(testdata::BuildNames());
    return table;
}

TEST(StageTable, EachSceneOfTheBuildListIsKnown) {
    struct Case {
        int index;
        StageKind kind;
        int boss, phase;
        bool last;
    };
    const Case cases[] = {
        {0, StageKind::Menu, -1, -1, false}, {1, StageKind::Tutorial, -1, -1, false},
        {2, StageKind::Phase, 0, 0, false},  {3, StageKind::Phase, 0, 1, false},
        {4, StageKind::Phase, 0, 2, true},   {5, StageKind::Phase, 1, 0, false},
        {6, StageKind::Phase, 1, 1, false},  {7, StageKind::Phase, 1, 2, true},
        {8, StageKind::Phase, 2, 0, false},  {9, StageKind::Phase, 2, 1, false},
        {10, StageKind::Phase, 2, 2, true},
    };
    const StageTable& t = GameTable();
    // The test stops here if the lengths differ, so a scene added to the build list needs a row
    // above.
    ASSERT_EQ(t.SceneCount(), int(std::size(cases)));
    for (const Case& c : cases) {
        const StageEntry& e = t.At(c.index);
        EXPECT_EQ(e.index, c.index);
        EXPECT_EQ(e.kind, c.kind) << c.index;
        EXPECT_EQ(e.boss, c.boss) << c.index;
        EXPECT_EQ(e.phase, c.phase) << c.index;
        EXPECT_EQ(e.lastPhase, c.last) << c.index;
        // Addresses are compared, not contents: both lookups must lead to the one entry held by
        // the table.
        EXPECT_EQ(&t.Named(e.name), &e) << "a scene is found by its name as by its index: " << e.name;
    }
    EXPECT_EQ(t.MenuScene(), 0);
    EXPECT_EQ(t.TutorialScene(), 1);
    EXPECT_EQ(t.BossCount(), 3);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(t.PhaseCount(b), 3) << b;
}

TEST(StageTable, MenuPagesAndBossesStartAtTheirFirstScene) {
    const StageTable& t = GameTable();
    const int pageScene[] = {1, 2, 5, 8}; // the tutorial, then each boss's first phase
    for (int page = 0; page < 4; ++page) EXPECT_EQ(t.PageScene(page), pageScene[page]) << "page " << page;
    for (int b = 0; b < 3; ++b) {
        // Page 0 is the tutorial, so a boss's page is its index plus one: boss 1 is on page 2,
        // which opens scene 5.
        EXPECT_EQ(t.FirstScene(b), pageScene[b + 1]) << "boss " << b;
        EXPECT_EQ(StageTable::PageOfBoss(b), b + 1);
    }
    for (int page : {-1, 4, 99}) EXPECT_EQ(t.PageScene(page), -1) << "page " << page;
    for (int boss : {-1, 3}) {
        EXPECT_EQ(t.FirstScene(boss), -1) << "boss " << boss;
        EXPECT_EQ(t.PhaseCount(boss), 0) << "boss " << boss;
    }
}

TEST(StageTable, PhasesHandOverToTheNextSceneAndTheLastPhaseAdvancesTheMenuPage) {
    const StageTable& t = GameTable();
    // Scene 10 ends the build list, so nothing follows it, and -1 and 11 lie just outside the
    // list.
    for (auto [from, to] : {std::pair{2, 3}, {3, 4}, {5, 6}, {6, 7}, {8, 9}, {9, 10}, {10, -1}, {-1, -1}, {11, -1}})
        EXPECT_EQ(t.NextScene(from), to) << "after " << from;
    // the next boss's page, or the last boss's page again; nothing for any other scene
    for (auto [index, page] : {std::pair{4, 2}, {7, 3}, {10, 3}, {2, -1}, {3, -1}, {9, -1}, {0, -1}, {1, -1}, {11, -1}})
        EXPECT_EQ(t.PageAfter(t.At(index)), page) << "scene " << index;
}

TEST(StageTable, UnknownNamesAndIndicesAreNoStage) {
    const StageTable& t = GameTable();
    // Near misses: a missing number, trailing text, wrong case, a sign, and numbers below 1, where
    // the names start counting. "Boss_4_Phase_1" is well formed and fails just because this list
    // lacks it.
    for (const char* name : {"", "Test", "Boss_1_Phase_", "Boss_1_Phase_1x", "boss_1_phase_1", "Boss_0_Phase_1",
                             "Boss_1_Phase_0", "Boss_4_Phase_1", "Boss_-1_Phase_1", "MainMenu2"}) {
        const StageEntry& e = t.Named(name);
        EXPECT_EQ(e.kind, StageKind::Other) << name;
        EXPECT_EQ(e.index, -1) << name;
        EXPECT_FALSE(e.IsPhase() || e.IsMenu() || e.IsTutorial() || e.lastPhase) << name;
        EXPECT_EQ(t.PageAfter(e), -1) << name;
    }
    for (int index : {-1, 11, 1000}) EXPECT_EQ(t.At(index).kind, StageKind::Other) << index;
    // A table without scenes must still answer each query, with -1 instead of a read out of range.
    const StageTable empty;
    EXPECT_EQ(empty.MenuScene(), -1);
    EXPECT_EQ(empty.TutorialScene(), -1);
    EXPECT_EQ(empty.PageScene(0), -1);
    EXPECT_EQ(empty.NextScene(0), -1);
}

TEST(StageTable, EveryBossOfTheBuildListHasANameAndOthersHaveNone) {
    const StageTable& t = GameTable();
    // Boss() is static and knows no build list, so this loop ties the two together: a boss added
    // to the list without a name fails here.
    for (int b = 0; b < t.BossCount(); ++b) EXPECT_FALSE(StageTable::Boss(b).name.empty()) << "boss " << b;
    EXPECT_EQ(StageTable::Boss(1).name, "VOZIVUDEV");
    for (int b : {-1, t.BossCount()}) {
        EXPECT_TRUE(StageTable::Boss(b).name.empty()) << b;
        EXPECT_FALSE(StageTable::Boss(b).cityOpening) << b;
    }
}

// A boss with two phases and one scene of no known kind: the table follows the list, with no code
// of its own for either.
TEST(StageTable, ABuildListWithAnotherBossNeedsNoCode) {
    std::vector<std::string> names = testdata::BuildNames();
    // The list ends at index 10, so "Credits" becomes scene 11 and the new boss has scenes 12 and
    // 13. Boss indices count from 0, which makes it boss 3 on page 4.
    names.insert(names.end(), {"Credits", "Boss_4_Phase_1", "Boss_4_Phase_2"});
    const StageTable t(names);
    EXPECT_EQ(t.BossCount(), 4);
    EXPECT_EQ(t.PhaseCount(3), 2);
    EXPECT_EQ(t.FirstScene(3), 12);
    EXPECT_EQ(t.PageScene(4), 12);
    EXPECT_EQ(t.At(11).kind, StageKind::Other);
    EXPECT_FALSE(t.Named("Boss_4_Phase_1").lastPhase);
    EXPECT_TRUE(t.Named("Boss_4_Phase_2").lastPhase);
    EXPECT_EQ(t.PageAfter(t.Named("Boss_3_Phase_3")), 4) << "the third boss now leads to the fourth";
    EXPECT_EQ(t.PageAfter(t.Named("Boss_4_Phase_2")), 4) << "and the fourth stays on its own page";
}

TEST(StageTable, FollowsTheCurrentWorldAndItsActiveScene) {
    World w;
    // Stages() and CurrentStage() take no world, so this one has to be made current before they
    // are asked.
    w.MakeCurrent();
    w.SetBuildList(testdata::BuildNames(), RINGFIRE_DATA_DIR);
    const nlohmann::json emptyScene = {{"objects", nlohmann::json::array()}};
    std::string err;
    ASSERT_TRUE(w.LoadSceneFromJson(emptyScene, "Boss_2_Phase_2", 6, "test.json", err)) << err;
    EXPECT_TRUE(CurrentStage().Is(kBoss2, 1));
    EXPECT_EQ(Stages().FirstScene(kBoss2), 5);

    w.SetBuildList({"MainMenu", "Boss_1_Phase_1", "Boss_2_Phase_1", "Boss_2_Phase_2"}, RINGFIRE_DATA_DIR);
    EXPECT_EQ(Stages().FirstScene(kBoss2), 2) << "a changed build list makes a new table";
    // The active scene was loaded with index 6, which the four-name list does not have. It is its
    // name, now at index 3, that leads to the right entry.
    EXPECT_TRUE(CurrentStage().lastPhase) << "in the shorter list the second phase is boss 2's last";

    // Index 0 is the main menu in this list, yet the unknown name decides, so the result is not
    // Menu.
    ASSERT_TRUE(w.LoadSceneFromJson(emptyScene, "Test", 0, "test.json", err)) << err;
    EXPECT_EQ(CurrentStage().kind, StageKind::Other) << "a scene outside the list is no stage";
}

} // namespace
} // namespace rf
