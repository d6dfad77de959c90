// Boss 3's launcher of catchable special shots: every few seconds a wind-up at the last launch
// point, then its one shot flies in a 1 s arc at the ship. The ship's raised shield may catch it
// mid-flight (StopLaunch) and throw it back.
#pragma once

#include "platform/platform.hpp"
#include "player/ParryLauncher.hpp"

namespace rf {

class Boss1_Audio;
class _GameManager;

class Boss_3_Parry_Shoot : public Behaviour, public ParryLauncher {
public:
    Ref<Boss1_Audio> bossAud;
    float angle = 50;                       // lift of the arc at mid-flight, world units
    ObjRef ObjToThrow;                      // the one special shot, reused for every throw
    float playerOffsetZPOS = 0;             // added to the ship's z for the landing point
    std::vector<ObjRef> BossShootOriginOBJ; // launch points; the last one is used
    int valBossShootOrigin = 0;
    Ref<_GameManager> gamemanager; // unused

    static constexpr float kWindUp = 2.5f;
    static constexpr float kFlightTime = 1.0f;
    static constexpr float kBlastTime = 0.35f;

    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;

    // Starts throwing every `repeattime` s, the first after `repeattime` s; ignored once started.
    void delayAttack(int repeattime);
    void startAttack();
    void ThrowToPlayer();
    void Launch(GameObject* Target);
    Sequence ThrowObj(ObjRef Target);
    void StopLaunch() override;
    GameObject* LaunchOrigin() const override { return LaunchPoint(); }
    void Ready();
    void StopCorForMoment();
    void StopCor();

    GameObject* LaunchPoint() const;
    bool Started() const { return startshoot; }

private:
    Ref<Animator> animNozz;
    Vec3 StartPos{0};
    Vec3 currentPos{0};
    SeqHandle corThrow;
    ObjRef Player;
    bool startshoot = false;
};

} // namespace rf
