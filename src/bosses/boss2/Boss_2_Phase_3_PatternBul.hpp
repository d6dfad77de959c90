// A pattern that fires for 1.5 s from its own object once that object is switched off. No scene of
// the game uses it: switched off, the object fires nothing (a controller inactive in the hierarchy
// never does), so its burst would never be seen; the landed shots of phase 3 burst through
// Boss_2_Phase_3_SpecBullet instead. It stays for scenes that want it later.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_2_Phase_3_PatternBul : public Behaviour {
public:
    static constexpr float kBurstTime = 1.5f;

    void OnDisable() override;
    void DisableOBJ();
};

} // namespace rf
