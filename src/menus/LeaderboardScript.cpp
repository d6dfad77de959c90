// The leaderboard panel.
#include "menus/LeaderboardScript.hpp"

#include "menus/MainMenu.hpp"
#include "state/SaveDataScript.hpp"
#include "state/Stage.hpp"

#include <algorithm>
#include <numeric>

namespace rf {
namespace {

// The result points into the record, so it is usable only while the record lives and its lists
// stay unchanged. A boss outside 0 to 2 gives nullptr, which RowsOf turns into an empty board.
const std::vector<Score>* RunsOf(const CustomData& record, int boss) {
    switch (boss) {
    case 0: return &record.scoresBoss1;
    case 1: return &record.scoresBoss2;
    case 2: return &record.scoresBoss3;
    default: return nullptr;
    }
}

// Looks at direct children only; a null row, an unknown name or a child without a Text changes
// nothing.
void SetText(GameObject* row, std::string_view child, const std::string& text) {
    if (!row) return;
    for (GameObject* o : row->children())
        if (o->name() == child)
            if (auto* t = o->Get<Text>()) t->text = text;
}

} // namespace

std::string LeaderboardScript::FormatTime(int v) {
    // A negative time counts as 0, since % would otherwise give negative seconds.
    v = std::max(v, 0);
    const int s = v % 60;
    // Minutes never roll over into hours: 125 gives 2'05'' and 3600 gives 60'00''.
    return std::to_string(v / 60) + (s < 10 ? "'0" : "'") + std::to_string(s) + "''";
}

std::vector<LeaderboardScript::Row> LeaderboardScript::RowsOf(const CustomData& record, int boss) {
    std::vector<Row> rows;
    const std::vector<Score>* runs = RunsOf(record, boss);
    if (!runs || runs->empty()) return rows;
    for (const Score& s : *runs) rows.push_back({s.ScoreCur, std::accumulate(s.ScoreCur.begin(), s.ScoreCur.end(), 0)});
    // Must come before the sort: the last row is the latest run only while the rows are in the
    // record's order.
    rows.back().newest = true;
    // Stability settles ties: totals 90, 80, 80 become 80, 80, 90 with the second run ahead of the
    // third, so the second is marked best and the third stays newest.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.total < b.total; });
    rows.front().best = true;
    return rows;
}

void LeaderboardScript::OnEnable() {
    // the boss of the page the player is looking at
    int first = 0;
    // A page before the first boss's gives a negative difference, which the clamp turns into boss
    // 0.
    if (menu) first = std::clamp(menu->levelSelectVal - StageTable::PageOfBoss(0), 0, kBosses - 1);
    ShowBoss(first);
}

void LeaderboardScript::ShowBoss(int which) {
    // Wraps both ways; % keeps the sign in C++, hence the added kBosses: -1 becomes -1 + 3 = 2,
    // and 3 becomes 0.
    boss = ((which % kBosses) + kBosses) % kBosses;
    Fill();
    world().Trace("menu_leaderboard",
                  {{"boss", boss}, {"runs", savedata ? RowsOf(savedata->customData, boss).size() : 0}});
}

void LeaderboardScript::NextBossBoard() { ShowBoss(boss + 1); }
void LeaderboardScript::PrevBossBoard() { ShowBoss(boss - 1); }

void LeaderboardScript::Fill() {
    if (BossTitle) {
        const std::string_view name = StageTable::Boss(boss).name;
        BossTitle->text = name.empty() ? "BOSS " + std::to_string(boss + 1) : std::string(name);
    }
    const std::vector<Row> rows = savedata ? RowsOf(savedata->customData, boss) : std::vector<Row>{};
    if (EmptyText) {
        EmptyText->gameObject()->SetActive(rows.empty());
        EmptyText->text = "No finished run yet.\nWin all three phases to set a time.";
    }
    if (Header) Header->SetActive(!rows.empty());
    if (!RowParent) return;
    // the rows are made once, then reused for every board
    while (rows_.size() < size_t(kMaxRows) && RowTemplate) {
        GameObject* row = world().Instantiate(RowTemplate, RowParent.get());
        // Without this exit a failed instantiation would loop forever, as rows_ would not grow.
        if (!row) break;
        if (auto* r = row->Get<UIRect>()) {
            const float i = float(rows_.size()), n = float(kMaxRows);
            // Anchors count upward from the parent's bottom, so the index is subtracted from 1: of
            // 11 rows, row 0 spans 10/11 to 1 and row 10 spans 0 to 1/11.
            r->anchorMin = {0, 1 - (i + 1) / n};
            r->anchorMax = {1, 1 - i / n};
            r->sizeDelta = {0, -6}; // a thin gap between rows
            r->anchoredPosition = {0, 0};
        }
        rows_.push_back(row);
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        GameObject* row = rows_[i].get();
        if (!row) continue;
        // Rows left over from a longer board are hidden here, before their stale texts could show.
        row->SetActive(i < rows.size());
        if (i >= rows.size()) continue;
        const Row& r = rows[i];
        SetText(row, "Rank", std::to_string(i + 1));
        for (int p = 0; p < 3; ++p) SetText(row, "Phase" + std::to_string(p + 1), FormatTime(r.phases[size_t(p)]));
        SetText(row, "Total", FormatTime(r.total));
        SetText(row, "Mark", r.best && r.newest ? "NEW BEST" : r.best ? "BEST" : r.newest ? "NEW" : "");
        // The best colour wins when one run is both best and newest; only the mark tells both.
        if (auto* img = row->Get<Image>()) img->color = r.best ? bestColor : r.newest ? newColor : rowColor;
    }
}

RF_CLASS(LeaderboardScript) {
    c.Field("savedata", &LeaderboardScript::savedata)
        .Field("menu", &LeaderboardScript::menu)
        .Field("BossTitle", &LeaderboardScript::BossTitle)
        .Field("EmptyText", &LeaderboardScript::EmptyText)
        .Field("Header", &LeaderboardScript::Header)
        .Field("RowParent", &LeaderboardScript::RowParent)
        .Field("RowTemplate", &LeaderboardScript::RowTemplate)
        .Field("bestColor", &LeaderboardScript::bestColor)
        .Field("newColor", &LeaderboardScript::newColor)
        .Field("rowColor", &LeaderboardScript::rowColor)
        .Field("boss", &LeaderboardScript::boss)
        .Op("ShowBoss", &LeaderboardScript::ShowBoss)
        .Op("NextBossBoard", &LeaderboardScript::NextBossBoard)
        .Op("PrevBossBoard", &LeaderboardScript::PrevBossBoard);
}

} // namespace rf
