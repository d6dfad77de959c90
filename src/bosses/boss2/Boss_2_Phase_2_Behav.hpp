// Boss 2's phase 2: walks the boss on a one-second tick and alternates package patterns, with
// special shots thrown at random during them, and the mortar (one thrown shot). A returned shot
// makes it faint for 3 s.
#pragma once

#include "bosses/boss2/Boss2PhaseBehav.hpp"
#include "platform/platform.hpp"
#include "platform/shots.hpp"

#include <vector>

namespace rf {

class _GameManager;
class Boss_2_ParryableShot;

class Boss_2_Phase_2_Behav : public Behaviour, public Boss2PhaseBehav {
public:
    Ref<_GameManager> gamemanager;
    Ref<Boss_2_ParryableShot> parryShotBehav;
    int Move = 0; // 0 stand, 1 walk right, 2 walk left
    std::vector<Ref<ShotController>> touhouAttackOBJ;
    std::vector<int> touhouAttackWeight;
    int minTouhouTimer = 5;
    int maxTouhouTimer = 9; // excluded
    int loopAmountForParry = 3;
    int weightForParry = 5; // a chance throws when a draw from 0 to 9 minus this is 0 or below
    float delayForParry = 2.5f;
    int counter = 0; // package patterns since the last mortar (own state)

    static constexpr float kReach = 5.f;
    static constexpr float kWindUp = 1.5f;
    static constexpr float kMortarWindUp = 1.f;
    static constexpr float kMortarTime = 3.f;
    static constexpr float kFaintTime = 3.f;
    static constexpr float kAfterFaint = 2.f;

    void OnStart() override;
    void OnUpdate() override;

    void playaudiocome();
    void initiateEnableAttack();
    void initiateMovement();
    void AttackTouhou();
    Sequence AttackParryWithAttackTohou();
    void StopAttackTouhou();
    void StartAttackParry();
    void StopAttackParry();
    void GotAttackedParryFaint() override;
    void StopGetParry();
    void GotAttackedParryFaintDone();
    void StopEverything() override;

    // for tests and the trace
    bool Attacking() const { return attacking; }
    bool CanAttack() const { return EnableToAttack; }

private:
    int sumWeight = 0;
    bool attacking = false;
    bool EnableToAttack = false;
    int varAttTouhou = 0;
    Ref<Animator> anim;

    void SetBool(const char* name, bool v);
    bool Fainted() const;
    void ResumeWalking(float enableAfter);
};

} // namespace rf
