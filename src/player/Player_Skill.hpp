// The ship's two skills: the dash along the ring and the shield that catches special shots.
// First version: the fields the controller reads and writes, and the entry points it calls.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class EditorPathScript;
class Player_Controller;

class Player_Skill : public Behaviour {
public:
    Ref<Player_Controller> playerController;
    bool ableToUseSkill = false;
    bool useSkillFlag = false;
    bool goRight = false;
    float inputVal = 0;
    SeqHandle dashCor;

    void UseDash(int start, EditorPathScript* path);
    Sequence ShieldParry();
};

} // namespace rf
