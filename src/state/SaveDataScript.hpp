// The save data of a scene: reads the progress record when the scene starts, updates it when a
// phase is won, and writes it back after every change.
#pragma once

#include "platform/platform.hpp"
#include "state/CustomData.hpp"

namespace rf {

class SaveDataScript : public Behaviour {
public:
    CustomData customData;
    std::string identifier = "ruzare-1";

    void OnCreate() override;

    void InitialValSave();
    void Load();
    void SaveFile();
    void SaveScoreProcess(int phase, int score, int boss);
    void SaveHighScorePhaseProcess(int boss, int phase);
    void LevelCompleted(int boss, int phase, bool completed);

    // What reached the save data (headless checks read it).
    struct Submitted {
        int phase, score, boss;
    };
    std::vector<Submitted> submitted;

private:
    // Set when a damaged file could not be moved aside: writing would destroy the only copy.
    bool saveBlocked_ = false;
    void StartFresh(const std::string& why);
};

} // namespace rf
