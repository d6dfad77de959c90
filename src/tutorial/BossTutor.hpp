// The tutorial's practice boss and what it aims at the ship. None of it keeps score or hurts the
// ship: each piece reports to the TutorialManager, which passes a drill or starts it again.
//   BossTutorBehav           the boss's wandering and the parts its animation events show and hide
//   BossTutorDamageDetector  its hit volume: the health bar, the returned throws, the last shield
//   BossTutorLazor           the two lasers, "LaserDash" (dash through it) and "LaserShield"
//                            (hold it off with the shield)
//   BossLazorMovement        a laser rig's drift (2 units a second along its own -z) and sound level
//   BossDashLazor            the dash laser's sound level
//   ParryShootTutor          the launcher of the catchable throw (a 1 s arc at the ship)
//   ParryBulletTutor         the thrown object's check that catches an unprotected ship
#pragma once

#include "platform/platform.hpp"
#include "player/ParryLauncher.hpp"

#include <vector>

namespace rf {

class Boss1_Audio;
class Player_Skill;
class TutorialManager;

class BossTutorBehav : public Behaviour {
public:
    static constexpr float kWanderX = 3.5f;  // the two sides it wanders to
    static constexpr float kWanderSpeed = 2; // units a second
    static constexpr float kWanderPeriod = 1.5f;

    bool move = false;
    int movedir = 0; // 1: toward +kWanderX, 0: toward -kWanderX
    Ref<Boss1_Audio> bossaud;
    ObjRef DashLaser;
    ObjRef ShieldLaser;
    ObjRef allMesh;
    std::vector<ObjRef> thingsToDisableWhenShieldLaser;
    std::vector<ObjRef> disableShieldOBJ;
    ObjRef Boss1DeadExplosion;

    void OnUpdate() override;
    void moveEnabler();
    void moveDisabler();
    void posReset();
    void EnableDashLaser();
    void DisableDashLaser();
    void EnableShieldLaser();
    void DisableLimb();
    void EnableLimb();
    void EnableExplosion(int disablemesh);
    void enableMesh();
    void disableShieldOBJfunc();
    void enableShieldOBJfunc(); // the shield parts back (the respawn before the last drill)
};

class BossTutorDamageDetector : public Behaviour {
public:
    static constexpr float kHitShare = 0.05f; // of the bar per ship bullet

    Ref<Animator> bossAnim; // trigger "knockdown"; its object carries BossTutorBehav
    bool ShieldDamage = false;
    Ref<TutorialManager> tutman;
    Ref<Player_Skill> pskill;
    Ref<Image> health; // may be left empty: bullets are then absorbed uncounted

    void OnContactEnter(GameObject* other) override;
    void UpdateHealth();
};

class BossTutorLazor : public Behaviour {
public:
    Ref<TutorialManager> tutmanager;
    float Xgoal = 0; // the parent's local x each time the laser is shown

    void OnEnable() override;
    void OnContactStay(GameObject* other) override;
    void OnContactExit(GameObject* other) override;
};

class BossLazorMovement : public Behaviour {
public:
    static constexpr float kSpeed = 2; // units a second along its own -z
    Ref<AudioSource> m_source;

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
};

class BossDashLazor : public Behaviour {
public:
    Ref<AudioSource> m_source;
    void OnCreate() override;
    void OnStart() override;
};

class ParryShootTutor : public Behaviour, public ParryLauncher {
public:
    static constexpr float kFlightTime = 1;

    float angle = 50; // height of the arc, scene units
    ObjRef ObjToThrow;
    Vec3 StartPos{0};
    Vec3 currentPos{0};
    SeqHandle corThrow;
    ObjRef Player;
    float playerOffsetZPOS = 0;
    std::vector<ObjRef> BossShootOriginOBJ;
    int valBossShootOrigin = 0;
    Ref<Boss1_Audio> bossaud;

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;

    void startAttack();
    void DelayedAttack();
    void ThrowToPlayer();
    void Ready();
    void Launch(GameObject* Target);
    Sequence ThrowObj(ObjRef Target);
    void StopLaunch() override;
    void StopCorForMoment();
    void StopCor();
    void DoneShoot();
    GameObject* LaunchOrigin() const override;
    bool Flying() const { return bool(corThrow); }

private:
    Vec3 LaunchPoint() const;
};

class ParryBulletTutor : public Behaviour {
public:
    Ref<TutorialManager> tutmanager;
    void OnContactStay(GameObject* other) override;
};

} // namespace rf
