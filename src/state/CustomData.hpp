// The save record: phase times of the boss last played, which bosses are unlocked and completed,
// the finished runs per boss and the player's ships. Its bytes are the save file's payload.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

struct Level {
    int Boss = 0;
    int Phase = 0; // 0, or 2 once the boss's last phase is won
    bool Unlocked = false;
    bool Completed = false;
    Level() = default;
    Level(int Boss_, int Phase_, bool Unlocked_, bool Completed_)
        : Boss(Boss_), Phase(Phase_), Unlocked(Unlocked_), Completed(Completed_) {}
    bool operator==(const Level&) const = default;
};

struct Score {
    std::array<int, 3> ScoreCur{}; // seconds of phase 1, 2 and 3
    int FinalScore = 0;            // their sum / 3, whole seconds
    Score() = default;
    Score(std::array<int, 3> ScoreCur_, int FinalScore_) : ScoreCur(ScoreCur_), FinalScore(FinalScore_) {}
    bool operator==(const Score&) const = default;
};

struct PlayerEquipmentShip {
    std::array<int, 10> ListTotalShip{};
    std::array<int, 10> ListUnlockedShip{};
    int UsedShip = 0;
    PlayerEquipmentShip() = default;
    PlayerEquipmentShip(std::array<int, 10> ListTotalShip_, std::array<int, 10> ListUnlockedShip_, int UsedShip_)
        : ListTotalShip(ListTotalShip_), ListUnlockedShip(ListUnlockedShip_), UsedShip(UsedShip_) {}
    bool operator==(const PlayerEquipmentShip&) const = default;
};

struct CustomData {
    std::array<int, 3> scorePhase{};
    int finalScore = 0;
    std::vector<Level> levels;
    std::vector<Score> scoresBoss1;
    std::vector<Score> scoresBoss2;
    std::vector<Score> scoresBoss3;
    std::vector<Score> scoresBoss4;
    std::vector<Score> scoresBoss5;
    // Absent (not merely empty) in a record written before the game had ships.
    std::optional<std::vector<PlayerEquipmentShip>> playerEquipmentShip;
    bool operator==(const CustomData&) const = default;

    // Version of the payload layout below, stored in the save file's header. Raise it only when
    // an older game must refuse the new files; adding a field does not need it (fields are named).
    static constexpr uint32_t kVersion = 1;

    // The payload: a list of named fields, each holding its value in cereal's portable binary
    // form. A reader keeps the fields it knows, skips others and leaves missing ones at their
    // defaults (missing ships: absent). Field names are part of the save format: never rename.
    std::string Encode() const;
    // False with error set (and out untouched) when the bytes are not a record.
    static bool Decode(std::string_view bytes, CustomData& out, std::string& error);
};

} // namespace rf
