// What each scene of the build list is to the game: the main menu, the tutorial or one phase of a
// boss; where each boss starts; which scene comes next; and what the game knows of each boss. This
// is the one place that reads meaning into scene names and build indices: behaviours ask it about
// the active scene instead of comparing names, so a new scene needs no code outside its own folder.
//
// Bosses and phases are counted from 0, as _GameManager's CurrentBoss and CurrentPhase are in the
// scenes ("Boss_2_Phase_3" is boss 1, phase 2). The menu's pages, also stored in the preference
// "levelSelection", are 0 for the tutorial and boss + 1 for each boss.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rf {

// The bosses by their number in the table, for the behaviours that differ in one boss's scenes.
inline constexpr int kBoss1 = 0;
inline constexpr int kBoss2 = 1;
inline constexpr int kBoss3 = 2;

enum class StageKind { Other, Menu, Tutorial, Phase };

struct StageEntry {
    StageKind kind = StageKind::Other; // Other: not in the build list, or a scene of no known kind
    int index = -1;                    // build index
    std::string name;
    int boss = -1;  // phases only
    int phase = -1; // phases only
    bool lastPhase = false;

    bool IsMenu() const { return kind == StageKind::Menu; }
    bool IsTutorial() const { return kind == StageKind::Tutorial; }
    bool IsPhase() const { return kind == StageKind::Phase; }
    bool IsBoss(int b) const { return IsPhase() && boss == b; }
    bool Is(int b, int p) const { return IsBoss(b) && phase == p; }
};

// What the game knows of a boss beyond its scenes.
struct BossInfo {
    std::string_view name; // as the lose panel names the winner; empty for a boss it does not know
    // Its first phase opens on the intro city: the ship waits the whole opening for its controls,
    // and the road's buildings stay away until then.
    bool cityOpening = false;
    // A retry of its first phase in the same run gives the ship its controls after 3 s.
    bool shortRetryOpening = false;
};

class StageTable {
public:
    StageTable() = default;
    explicit StageTable(const std::vector<std::string>& buildList);

    int SceneCount() const { return int(entries_.size()); }
    // The entry of a build index or a scene name; an Other entry for one the list does not hold.
    const StageEntry& At(int index) const;
    const StageEntry& Named(std::string_view name) const;

    int MenuScene() const { return menu_; }         // -1 when the list has no menu
    int TutorialScene() const { return tutorial_; } // -1 when the list has no tutorial
    int BossCount() const { return int(firstScene_.size()); }
    int PhaseCount(int boss) const;
    int FirstScene(int boss) const; // the boss's first phase; -1 for an unknown boss
    // The scene after `index` in the build list, where a phase hands over; -1 after the last.
    int NextScene(int index) const;

    // The first scene of a menu page; -1 for a page without one.
    int PageScene(int page) const;
    static int PageOfBoss(int boss) { return boss + 1; }
    // The page the menu opens on once `e` is won: the next boss's, or the last boss's again.
    // -1 unless `e` is a boss's last phase.
    int PageAfter(const StageEntry& e) const;

    static const BossInfo& Boss(int boss);

private:
    std::vector<StageEntry> entries_;
    std::vector<int> firstScene_; // by boss; -1 for a boss number with no scenes
    std::vector<int> phaseCount_; // by boss
    int menu_ = -1;
    int tutorial_ = -1;
};

// The table of the current world's build list, made again whenever that list changes.
const StageTable& Stages();
// The entry of the current world's active scene.
const StageEntry& CurrentStage();

} // namespace rf
