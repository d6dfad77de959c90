// The leaderboard panel of the main menu: the finished runs of one boss kept in the save record,
// fastest first, each with its three phase times and their total; the best and the newest run
// are marked. It opens on the boss of the menu's current page; its arrows go through the bosses.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <string>
#include <vector>

namespace rf {

class SaveDataScript;
class MainMenu;
struct CustomData;

class LeaderboardScript : public Behaviour {
public:
    Ref<SaveDataScript> savedata;
    Ref<MainMenu> menu;      // its page picks the boss shown first
    Ref<Text> BossTitle;     // the boss's name
    Ref<Text> EmptyText;     // shown when the boss has no finished run yet
    ObjRef Header;           // the column titles, hidden with no run to head
    ObjRef RowParent;        // the rows are laid out top to bottom inside it
    TemplateRef RowTemplate; // one run: texts Rank, Phase1, Phase2, Phase3, Total, Mark
    Color bestColor{0.95f, 0.75f, 0.2f, 0.35f};
    Color newColor{0.3f, 0.8f, 1, 0.25f};
    Color rowColor{1, 1, 1, 0.05f};
    int boss = 0; // the boss shown, counted from 0

    // The save record keeps at most this many runs a boss.
    static constexpr int kMaxRows = 11;
    static constexpr int kBosses = 3;

    void OnEnable() override;
    void ShowBoss(int which);
    void NextBossBoard();
    void PrevBossBoard();

    // One run as the board lists it.
    struct Row {
        std::array<int, 3> phases{};
        int total = 0;
        bool best = false;
        bool newest = false;
    };
    // The boss's runs, fastest total first (an earlier run first on a tie); the newest is the
    // last one the record added.
    static std::vector<Row> RowsOf(const CustomData& record, int boss);
    // minutes ' seconds in two digits '': 65 -> 1'05''
    static std::string FormatTime(int seconds);

private:
    std::vector<ObjRef> rows_;
    void Fill();
};

} // namespace rf
