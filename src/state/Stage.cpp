// The stage table, made from the build list's scene names.
#include "state/Stage.hpp"

#include "platform/world.hpp"

#include <algorithm>
#include <charconv>

namespace rf {

namespace {

// What the game knows of each boss, by boss number.
const BossInfo kBosses[] = {
    {.name = "DIDEZIV", .cityOpening = true, .shortRetryOpening = true},
    {.name = "VOZIVUDEV", .cityOpening = true},
    {.name = "VUVEVOVA"},
};

// Reads a whole number of at least 1 at the front of `s` and steps past it.
bool TakeNumber(std::string_view& s, int& out) {
    // Stops at the first character that is not a digit: "12_Phase_3" gives 12 and leaves
    // "_Phase_3". A number too large for int comes back as an error, and a negative one is read
    // but fails the test for at least 1.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end == s.data() || out < 1) return false;
    s.remove_prefix(size_t(end - s.data()));
    return true;
}

bool TakePrefix(std::string_view& s, std::string_view prefix) {
    // On a mismatch `s` is left untouched.
    if (!s.starts_with(prefix)) return false;
    s.remove_prefix(prefix.size());
    return true;
}

// The scene names, the only place they are spelled: "MainMenu", "Tutorial" and "Boss_B_Phase_P"
// with B and P counted from 1.
StageEntry Parse(std::string_view name) {
    // Begins as Other with boss and phase at -1, and a name that matches no pattern is returned
    // that way.
    StageEntry e;
    if (name == "MainMenu") {
        e.kind = StageKind::Menu;
    } else if (name == "Tutorial") {
        e.kind = StageKind::Tutorial;
    } else {
        std::string_view s = name;
        int boss = 0, phase = 0;
        if (TakePrefix(s, "Boss_") && TakeNumber(s, boss) && TakePrefix(s, "_Phase_") && TakeNumber(s, phase) &&
            s.empty()) {
            // Set only after the whole name has matched, so "Boss_2_Phase_3b" leaves no
            // half-filled entry. "Boss_2_Phase_3" is stored as boss 1, phase 2.
            e.kind = StageKind::Phase;
            e.boss = boss - 1;
            e.phase = phase - 1;
        }
    }
    return e;
}

const StageEntry& NoEntry() {
    // Static, so the reference handed out by the lookups outlives the call.
    static const StageEntry none;
    return none;
}

} // namespace

StageTable::StageTable(const std::vector<std::string>& buildList) {
    for (const std::string& name : buildList) {
        StageEntry e = Parse(name);
        e.index = int(entries_.size());
        e.name = name;
        // If a name occurs twice, the first scene wins.
        if (e.IsMenu() && menu_ < 0) menu_ = e.index;
        if (e.IsTutorial() && tutorial_ < 0) tutorial_ = e.index;
        if (e.IsPhase()) {
            // Scenes may come in any order. If "Boss_3_Phase_1" is met first, both lists grow to
            // 3, and bosses 0 and 1 hold -1 and 0 until their own scenes turn up.
            if (e.boss >= BossCount()) {
                firstScene_.resize(size_t(e.boss) + 1, -1);
                phaseCount_.resize(size_t(e.boss) + 1, 0);
            }
            if (e.phase == 0 && firstScene_[size_t(e.boss)] < 0) firstScene_[size_t(e.boss)] = e.index;
            // The highest phase number rather than a count of scenes: phases 1 and 3 without a 2
            // still give 3.
            phaseCount_[size_t(e.boss)] = std::max(phaseCount_[size_t(e.boss)], e.phase + 1);
        }
        entries_.push_back(std::move(e));
    }
    // A second pass, since a boss's phase count is final only when the whole list has been read.
    for (StageEntry& e : entries_)
        if (e.IsPhase()) e.lastPhase = e.phase == phaseCount_[size_t(e.boss)] - 1;
}

const StageEntry& StageTable::At(int index) const {
    if (index < 0 || index >= SceneCount()) return NoEntry();
    return entries_[size_t(index)];
}

const StageEntry& StageTable::Named(std::string_view name) const {
    for (const StageEntry& e : entries_)
        if (e.name == name) return e;
    return NoEntry();
}

int StageTable::PhaseCount(int boss) const {
    if (boss < 0 || boss >= BossCount()) return 0;
    return phaseCount_[size_t(boss)];
}

int StageTable::FirstScene(int boss) const {
    if (boss < 0 || boss >= BossCount()) return -1;
    return firstScene_[size_t(boss)];
}

int StageTable::NextScene(int index) const {
    if (index < 0 || index + 1 >= SceneCount()) return -1;
    return index + 1;
}

int StageTable::PageScene(int page) const {
    // Other pages map to boss page - 1, so page 2 is boss 1; a negative page fails FirstScene's
    // range check and gives -1.
    if (page == 0) return TutorialScene();
    return FirstScene(page - 1);
}

int StageTable::PageAfter(const StageEntry& e) const {
    if (!e.IsPhase() || !e.lastPhase) return -1;
    // With three bosses, winning boss 0 gives min(2, 3) = page 2, and winning boss 2 gives min(4,
    // 3) = page 3, the last boss again.
    return std::min(PageOfBoss(e.boss + 1), PageOfBoss(BossCount() - 1));
}

const BossInfo& StageTable::Boss(int boss) {
    static const BossInfo unknown;
    if (boss < 0 || boss >= int(std::size(kBosses))) return unknown;
    return kBosses[boss];
}

// Without a world the table is built from an empty list, so lookups give Other entries and -1.
const StageTable& Stages() {
    static std::vector<std::string> names;
    static StageTable table;
    World* w = World::Current();
    static const std::vector<std::string> empty;
    const std::vector<std::string>& list = w ? w->buildList() : empty;
    // Compared by content on each call, so a new world with the same list keeps the table. A
    // rebuild replaces the entries in place: don't hold a reference to one across a change of
    // list.
    if (list != names) {
        names = list;
        table = StageTable(names);
    }
    return table;
}

const StageEntry& CurrentStage() {
    World* w = World::Current();
    if (!w) return NoEntry();
    return Stages().Named(w->activeSceneName());
}

} // namespace rf
