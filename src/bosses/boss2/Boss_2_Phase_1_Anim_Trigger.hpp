// What boss 2's first-phase clips call: the death blast that hides the body, and the intro pieces.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_2_Phase_1_Anim_Trigger : public Behaviour {
public:
    ObjRef explosion;
    std::vector<ObjRef> meshDisable;   // hidden by the blast
    std::vector<ObjRef> AllChildIntro; // the intro pieces

    void EnableExplosion();
    void EnableChild();
    void disableChild();
};

} // namespace rf
