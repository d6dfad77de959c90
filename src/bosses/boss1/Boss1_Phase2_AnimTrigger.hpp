// Boss 1's phase-2 explosion events: an upper blast, and 0.5 s later the lower blast of the same
// number, each shown for 0.5 s with the explosion sound.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_1_Alpha_Behav;

class Boss1_Phase2_AnimTrigger : public Behaviour {
public:
    Ref<Boss_1_Alpha_Behav> bossbehave;
    std::vector<ObjRef> ExplostionUpList;
    std::vector<ObjRef> ExplosionDownList; // paired with the upper list by index

    static constexpr float kShowTime = 0.5f;

    void EnableExplosion(int i);
    void EnableExplosionDown(int i);
    Sequence delayDisableExplision(int i);
    Sequence delayDisableDownExplision(int i);
};

} // namespace rf
