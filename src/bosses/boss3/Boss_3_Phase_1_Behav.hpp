// Boss 3's first phase: after the opening it calls its flying drones out and starts its gun and
// launcher, which then keep their own rhythm; it walks left and right and between walks picks, by
// weight, a bullet pattern, a wave of obstacle rows, or both at once.
#pragma once

#include "bosses/boss3/Boss3GunSettings.hpp"
#include "platform/platform.hpp"
#include "platform/shots.hpp"

namespace rf {

class _GameManager;
class Boss1_Audio;
class ObstacleManager;

class Boss_3_Phase_1_Behav : public Behaviour, public Boss3GunSettings {
public:
    Ref<_GameManager> gamemanager;
    Ref<Boss1_Audio> bossaud;
    ObjRef flyDroneParent;
    float timingNormalShootEachFlyDrone = 1; // seconds between two volleys of the gun
    int timingShootFlyDroneShot = 5;         // seconds the gun fires before it pauses
    int delayNormalShootAfterFlyDroneShot = 5;
    bool normalShootAllAtTheSameTime = false;
    int timingParryShoot = 0; // period of the special shots; 0 or less: none in this phase
    float speed = 2;          // walking, units per second
    float attackTimerVal = 2; // seconds from the end of an attack to the next choice
    int touhouAttackChance = 0;
    int obstacleChance = 0;
    int comboShotChance = 0;
    std::vector<Ref<ShotController>> touhouAttackOBJ;
    std::vector<int> touhouAttackWeight;
    float touhouTimer = 0;
    Ref<ObstacleManager> obstacleParentOBJ;
    float obstacleTimer = 0;
    int minAppear = 5;
    int maxAppear = 12;
    int maxInterlude = 3;
    bool flat = false;
    float comboTotalTimer = 0;

    static constexpr float kWalkEnd = 5; // the walk turns at local x -5 and +5

    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

    void EnableDrone();
    void InitiateMovement();
    void InitiateAttack();
    void StartAttackTouhou();
    void StopAttackTouhou();
    void StartAttackObstacle();
    void StopAttackObstacle();
    Sequence StartAttackCombo();

    bool NormalShootAllAtTheSameTime() const override { return normalShootAllAtTheSameTime; }
    bool Walking() const { return move; }
    bool GoingRight() const { return goRight; }
    bool InCombo() const { return comboatt; }

private:
    void SetBool(const char* name, bool v);
    Ref<Animator> anim;
    bool goRight = false; // toward local x -5 (the boss's right, facing the camera)
    bool move = false;
    bool comboatt = false;
    int sumWeight = 0;
};

} // namespace rf
