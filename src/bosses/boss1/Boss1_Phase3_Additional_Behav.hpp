// Boss 1's phase-3 attack cycle: it picks one of six minion formations (or, every few attacks,
// the special throw attack) through the body's "Phase3Formation", turns the ring of minions and
// fires patterns through the boss's gun. At the death it kills the minions one by one.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss1_Shoot_Behav;
class Boss1_Throw_Behav;
class Boss_1_Alpha_Behav;
class _GameManager;

class Boss1_Phase3_Additional_Behav : public Behaviour {
public:
    Ref<Boss1_Shoot_Behav> shootBoss;
    Ref<Boss1_Throw_Behav> throwBoss; // kept for the scene; the throws go through the anim trigger
    Ref<Boss_1_Alpha_Behav> behavBoss;
    ObjRef SpinParent;
    int spintSpeed = 0;
    bool spinFlag = false;
    int animationFormationRandomizer = 0;
    Ref<_GameManager> gamemanager;
    std::vector<Ref<Animator>> wormIdleController; // the six minions; each one's first child is its explosion
    float speedRotat = 0;
    bool Right = true;
    bool startSpin = false;
    int counterBigBul = 0;
    int AmountToShootSpecialBullet = 0;
    bool stopped = false; // StopCor has ended the attack cycle (the boss is dead)

    static constexpr float kSpinAccel = 35;
    static constexpr float kRestRate = 10;

    void OnStart() override;
    void OnUpdate() override;

    void initialAttack();
    Sequence StartAttack(bool shootnormalbul);
    void DoneShooting();
    void changeCecungukAnim();
    Sequence changeCecungukAnimDead(int index);
    void Rotate();
    void StopCor();
    void StopNormalShootCor();

private:
    void SetFormation(int f);
    void RandomDirection();
};

} // namespace rf
