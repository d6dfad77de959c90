// The save data of a scene.
#include "state/SaveDataScript.hpp"

#include "platform/save_storage.hpp"

#include <cstdint>

namespace rf {
namespace {

PlayerEquipmentShip FirstShip() { return PlayerEquipmentShip({}, {}, 0); }

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void SaveDataScript::OnCreate() {
    if (SaveStorage(world().saveDir()).Exists(identifier)) Load();
    else InitialValSave();
}

// A first run: boss 0 open, the rest locked, one ship.
void SaveDataScript::InitialValSave() {
    customData.scorePhase = {0, 0, 0};
    customData.finalScore = 0;
    customData.levels = {Level(0, 0, true, false), Level(1, 0, false, false), Level(2, 0, false, false),
                         Level(3, 0, false, false), Level(4, 0, false, false)};
    customData.playerEquipmentShip = std::vector<PlayerEquipmentShip>{FirstShip()};
    SaveFile();
}

void SaveDataScript::Load() {
    const SaveStorage storage(world().saveDir());
    SaveStorage::ReadResult r = storage.Read(identifier, CustomData::kVersion);
    switch (r.status) {
    case SaveStorage::ReadStatus::Missing: // gone since the scene looked: a first run after all
        customData = CustomData{};
        InitialValSave();
        return;
    case SaveStorage::ReadStatus::Damaged:
    case SaveStorage::ReadStatus::TooNew: StartFresh(r.problem); return;
    case SaveStorage::ReadStatus::Ok: break;
    }
    CustomData loaded;
    std::string error;
    if (!CustomData::Decode(r.payload, loaded, error)) {
        StartFresh(storage.PathOf(identifier) + ": " + error);
        return;
    }
    if (loaded.levels.empty()) {
        // every win would find no level entry and be dropped
        StartFresh(storage.PathOf(identifier) + ": the record has no levels");
        return;
    }
    customData = std::move(loaded);
    if (!customData.playerEquipmentShip) {
        Log(LogLevel::Debug, "save: " + identifier + " has no ships list; one ship added, written with the next save");
        // added in memory only; the next save writes it
        customData.playerEquipmentShip = std::vector<PlayerEquipmentShip>{FirstShip()};
    } else {
        Log(LogLevel::Debug, "save: " + identifier + " loaded with its ships list");
    }
}

// The file cannot be used: keep it beside the new one (never delete what may be the player's only
// copy) and begin again as on a first run.
void SaveDataScript::StartFresh(const std::string& why) {
    const SaveStorage storage(world().saveDir());
    std::string error;
    const std::string keptAs = storage.SetAside(identifier, error);
    customData = CustomData{};
    if (keptAs.empty()) {
        saveBlocked_ = true;
        Log("save: " + why + "; " + error + ", so progress will not be saved this session");
        world().Trace("save_unusable", {{"file", identifier}});
        InitialValSave(); // in memory: SaveFile refuses while blocked
        return;
    }
    Log("save: " + why + "; kept as " + keptAs + "; starting a fresh record");
    world().Trace("save_set_aside", {{"file", identifier}, {"kept_as", BaseName(keptAs)}});
    InitialValSave();
}

void SaveDataScript::SaveFile() {
    if (saveBlocked_) {
        LogOnce("save: " + identifier + " is not written this session (a damaged file could not be moved aside)");
        return;
    }
    std::string error;
    if (!SaveStorage(world().saveDir()).Write(identifier, CustomData::kVersion, customData.Encode(), error)) {
        Log(error);
        world().Trace("save_write_failed", {{"file", identifier}});
        return;
    }
    world().Trace("save_written", {{"file", identifier}});
}

void SaveDataScript::SaveScoreProcess(int phase, int score, int boss) {
    submitted.push_back({phase, score, boss});
    if (phase < 0 || phase > 2) {
        LogOnce("SaveDataScript: phase " + std::to_string(phase) + " is not 0, 1 or 2; score not stored");
        return;
    }
    customData.scorePhase[size_t(phase)] = score;
    if (phase < 2) {
        SaveFile();
        return;
    }
    SaveHighScorePhaseProcess(boss, phase);
}

void SaveDataScript::SaveHighScorePhaseProcess(int boss, int phase) {
    if (phase == 2) {
        // The third boss keeps its runs like the first two (its list was in the record and on the
        // leaderboard, but nothing filled it: every boss-3 win was lost to the board).
        std::vector<Score>* runs = boss == 0   ? &customData.scoresBoss1
                                   : boss == 1 ? &customData.scoresBoss2
                                   : boss == 2 ? &customData.scoresBoss3
                                               : nullptr;
        // "10 or fewer": a list ends up holding at most 11 runs
        if (runs && runs->size() <= 10) {
            const auto& s = customData.scorePhase;
            runs->push_back(Score(s, int((int64_t(s[0]) + s[1] + s[2]) / 3))); // summed wide: times near INT_MAX
        }
        LevelCompleted(boss, 2, true);
    } else {
        LevelCompleted(boss, phase, false);
    }
    SaveFile();
}

void SaveDataScript::LevelCompleted(int boss, int phase, bool completed) {
    auto& levels = customData.levels;
    if (boss < 0 || size_t(boss) >= levels.size()) {
        LogOnce("SaveDataScript: no level entry for boss " + std::to_string(boss));
        return;
    }
    if (phase == 2) {
        levels[size_t(boss)] = Level(boss, 2, true, completed);
        // Unlock the next boss. One already open keeps its entry: replaying an earlier boss must
        // not take back the completion of a later one.
        if (size_t(boss) + 1 < levels.size() && !levels[size_t(boss) + 1].Unlocked)
            levels[size_t(boss) + 1] = Level(boss + 1, 0, true, false);
    } else {
        levels[size_t(boss)] = Level(boss, phase, true, completed);
    }
}

RF_CLASS(SaveDataScript) {
    c.Field("identifier", &SaveDataScript::identifier)
        .Op("InitialValSave", &SaveDataScript::InitialValSave)
        .Op("Load", &SaveDataScript::Load)
        .Op("SaveFile", &SaveDataScript::SaveFile);
}

} // namespace rf
