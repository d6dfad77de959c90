// A simple action picker for boss 1: asks the animation for a throw ("ThrowObj"), then throws at
// the ship (or fires) a few times in a row as the clip's events ask, and starts over 5 s later.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss1_Throw_Behav;
class Boss1_Shoot_Behav;

class Boss1_AI_Behav : public Behaviour {
public:
    Ref<Animator> anim;
    ObjRef Player;
    ObjRef PlayerTargetPath; // kept for the scene; no throw aims along it
    Ref<Boss1_Throw_Behav> ThrowScript;
    Ref<Boss1_Shoot_Behav> ShootScript;
    int amountDoAction = 3;
    bool DoAction = true;

    void OnStart() override;

    void RandomAction();
    void throwStone();
    void shotBullet_1();
    void ResetEverything();
};

} // namespace rf
