// A stand-in for a boss's gun and launcher of catchable shots, for phase scenes whose boss is not in
// the game yet and for automated runs of the ship's defences. At set moments it fires plain bullets
// ("Bullet_Boss_1") at the ship and launches its catchable shot ("Bullet_Boss_Special_1") in a 1 s
// arc at it; it follows the launcher side of the special-shot exchange (StopLaunch). With no moments
// set (as the scenes have it) it does nothing.
#pragma once

#include "platform/platform.hpp"
#include "player/ParryLauncher.hpp"

namespace rf {

class StandInLauncher : public Behaviour, public ParryLauncher {
public:
    std::vector<float> bulletTimes;  // seconds after the scene starts: one plain bullet each
    std::vector<float> specialTimes; // seconds after the scene starts: one catchable shot each
    ObjRef BulletParent;             // pool of plain bullets (inactive children)
    ObjRef ParryShot;                // the catchable shot
    ObjRef Mouth;                    // where everything leaves from
    ObjRef target;                   // the ship; the object tagged "Player" when empty
    float flightTime = 1;            // seconds from the mouth to the ship for the catchable shot
    float bulletFlightTime = 2;      // and for a plain bullet, which then flies on past the ship
    float arcHeight = 3;             // how high the catchable shot's arc rises above the straight line
    SeqHandle corThrow;

    void OnStart() override;
    void OnFixedStep() override;
    void FireBullet();
    void LaunchSpecial();
    void StopLaunch() override;
    GameObject* LaunchOrigin() const override { return Mouth.get(); }

private:
    struct Flying {
        ObjRef bullet;
        Vec3 velocity;
    };
    std::vector<Flying> flying_;
    Sequence FlyShot(ObjRef shot, Vec3 from);
};

} // namespace rf
