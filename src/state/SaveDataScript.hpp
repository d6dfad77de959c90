// The save data of a scene (first version: records the submitted phase scores in memory).
#pragma once

#include "platform/platform.hpp"

namespace rf {

class SaveDataScript : public Behaviour {
public:
    std::string identifier = "ruzare-1";
    void SaveScoreProcess(int phase, int score, int boss);
    struct Submitted {
        int phase, score, boss;
    };
    std::vector<Submitted> submitted;
};

} // namespace rf
