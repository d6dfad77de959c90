// Boss 3's gun: a pool of 100 bullets fired from a row of nozzles (on the flying drones) in
// bursts of volleys separated by pauses, from its first start until the boss's death disables it.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss1_Audio;

class Boss_3_Normal_Shoot : public Behaviour {
public:
    Ref<Boss1_Audio> bossAud;
    TemplateRef bullet;
    ObjRef bulletParent; // the pool: its children are the bullets
    std::vector<ObjRef> nozzleShot;

    static constexpr int kPoolSize = 100;

    void OnStart() override;
    void OnDisable() override;

    // Starts the burst cycle: a volley every `repeattime` s from 1 s on, for `stopTime` s, then a
    // pause of `startShootAgain` s, and again. Ignored while a cycle runs.
    void startShoot(float repeattime, int stopTime, int startShootAgain);
    void StopTempShoot();
    void ShotAgain();
    void ShootBullet();
    void cancelShoot();

    bool AllAtTheSameTime() const { return sametime; }
    bool Running() const { return startshoot; }
    int NextNozzle() const { return nozzlecounter; }

private:
    Ref<Animator> NozzAnim; // the nozzle that fired last
    int nozzlecounter = 0;
    int shootAgainThis = 0;
    float repeatTimeThis = 0;
    int stopTimeThis = 0;
    bool sametime = false;
    bool startshoot = false;
};

} // namespace rf
