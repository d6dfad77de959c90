// Boss 2's phase 3: sways the boss about the middle on a one-second tick, fires the gun's bullet
// patterns back to back, and breaks them regularly for a scatter of one or two special shots
// that linger and burst where they land.
#pragma once

#include "bosses/boss2/Boss2PhaseBehav.hpp"
#include "platform/platform.hpp"

namespace rf {

class _GameManager;
class Boss_2_ParryableShot;
class Boss_2_NormalShoot;

class Boss_2_Phase_3_Behav : public Behaviour, public Boss2PhaseBehav {
public:
    Ref<_GameManager> gamemanager;
    Ref<Boss_2_ParryableShot> parryShotBehav;
    int Bullet1LocationWeight = 0;
    int Bullet2LocationWeight = 0;
    int Bullet3LocationWeight = 0;
    int CompleteRandomWeight = 0;
    int delayNormalShoot = 0; // seconds from the end of a pattern to the next
    int parryDissapearTiming = 3;
    int minAppearAmountParry = 1;
    int maxAppearAmountParry = 2; // included
    int parryDistance = 2;

    static constexpr float kReach = 0.8f;
    static constexpr float kScatterWindUp = 0.5f;
    static constexpr float kScatterTime = 1.5f;

    void OnStart() override;
    void OnUpdate() override;

    void delayNormalShootFunc() override;
    void StartNormalShoot();
    void StopNormalShoot();
    void initiateEnableAttack();
    void initiateMovement();
    void StartAttackParry();
    void StopAttackParry();
    void StopEverything() override;

    int MoveState() const { return Move; }
    bool Attacking() const { return attacking; }

private:
    int Move = 0;
    int totalWeight = 0;
    int randTotalWeight = 0;
    bool attacking = false;
    bool enableToAttack = false;
    int randomAppearParry = 0;
    Ref<Animator> anim;

    Boss_2_NormalShoot* gun() const;
    void SetBool(const char* name, bool v);
    bool Fainted() const;
};

} // namespace rf
