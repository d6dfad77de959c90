// Boss 1's phase-1 explosion events: a clip shows a blast on the body for 0.5 s with its sound.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_1_Alpha_Behav;

class Boss1_Phase1_AnimTrigger : public Behaviour {
public:
    Ref<Boss_1_Alpha_Behav> bossbehav;
    std::vector<ObjRef> ExplostionList;

    static constexpr float kShowTime = 0.5f;

    void EnableExplosion(int i);
    Sequence delayDisableExplision(int i);
};

} // namespace rf
