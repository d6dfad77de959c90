// Boss 3 in its second and third phases: a cycle of drones up (the two ground drones walk or fire
// on their own timer while the gun, the launcher and the obstacle rows run), boss down once both
// ground drones are beaten (it walks and fires its own patterns for timerGoDown s), and up again
// with the drones back, healed.
#pragma once

#include "bosses/boss3/Boss3GunSettings.hpp"
#include "platform/platform.hpp"
#include "platform/shots.hpp"

namespace rf {

class Boss1_Audio;
class _GameManager;
class ObstacleManager;

class Boss_3_Phase_2_Behav : public Behaviour, public Boss3GunSettings {
public:
    Ref<Boss1_Audio> bossAudio; // its object also holds the ground drones while they fight
    Ref<_GameManager> gamemanager;
    ObjRef groundDroneParent;
    int droneCounter = 2;     // ground drones standing in this cycle
    bool droneToGoal = false; // read and flipped by the drones
    bool droneMove = false;   // read by the drones: walk or stand
    int droneShootWeight = 0;
    int droneMoveWeight = 0;
    int droneHealth = 10;
    float shootTimer = 3; // seconds the drones fire; the next choice 0.5 s after
    ObjRef flyDroneParent;
    float timingNormalShootEachFlyDrone = 1;
    int timingShootFlyDroneShot = 5;
    int delayNormalShootAfterFlyDroneShot = 5;
    bool normalShootAllAtTheSameTime = false;
    int timingParryShoot = 0;
    Ref<ObstacleManager> obstacleParentOBJ;
    int obstacleTimer = 6; // seconds between obstacle decisions, and length of a wave
    int obstacleDelay = 3; // seconds between two rows of a wave
    int minAppear = 5;
    int maxAppear = 12;
    int maxInterlude = 3;
    int minHide = 1;
    bool flat = false;
    std::vector<Ref<ShotController>> touhouAttackOBJ; // the boss's own patterns while down
    std::vector<int> touhouAttackWeight;
    int timerGoDown = 10;
    int bossShootWeight = 5;
    int bossMovementWeight = 5;
    int bossSpeed = 2;
    int bossShootTimer = 5;

    static constexpr float kDownY = -1.3f; // local height of the boss while down, and up
    static constexpr float kUpY = 1.f;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

    void SpawnDrone();
    void StartAllShooting();
    void InitiateDroneMovement();
    void GroundDroneShoot(bool val);
    void spawnObstacle();
    void StopAttackObstacle();
    void CancelAllShooting();
    void ValidateMovementDir();
    void StopShootTouhouBoss();
    void DoneDown();
    Sequence GoDown();
    Sequence GoUp();
    Sequence StartShootTouhouBoss();

    bool NormalShootAllAtTheSameTime() const override { return normalShootAllAtTheSameTime; }
    bool goDown() const { return goDown_; }
    bool moving() const { return move_; }
    bool goRight() const { return goRight_; }

private:
    Animator* anim_ = nullptr;
    int droneSumWeight_ = 0;
    int bossWeightSum_ = 0;
    bool goDown_ = false;
    bool move_ = false;
    bool goRight_ = false;
};

} // namespace rf
