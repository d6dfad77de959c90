// A special shot of Boss 2's phase 3 that has landed without being caught: it stays where it came
// down, bursts into a spread of pattern bullets and vanishes after its timer.
#pragma once

#include "platform/platform.hpp"
#include "platform/shots.hpp"

namespace rf {

class Boss_2_Phase_3_SpecBullet : public Behaviour {
public:
    Ref<ShotController> BulletRandomSpread;
    Ref<Animator> anim; // optional: trigger "doAnim" when the burst starts

    void DelayDeactive(int timer);
    void DisableOBJ();
    // The launcher throws this shot again: no burst, no vanishing from the last landing.
    void CancelLinger();

private:
    void StartShoot();
    void StopShoot();
};

} // namespace rf
