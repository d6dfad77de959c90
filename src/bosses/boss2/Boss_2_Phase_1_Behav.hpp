// Boss 2 in its first phase: sways left and right, spins its ring of nozzles, and picks its attacks
// by weight (a pattern of the gun fired from the spun-up ring, the swept laser, or a pattern of the
// shot controllers); the laser may instead run on its own random timer.
#pragma once

#include "bosses/boss2/Boss2PhaseBehav.hpp"
#include "platform/platform.hpp"
#include "platform/shots.hpp"

namespace rf {

class Boss1_Audio;
class Boss_2_NormalShoot;

class Boss_2_Phase_1_Behav : public Behaviour, public Boss2PhaseBehav {
public:
    Ref<Boss1_Audio> bossaudio;
    Ref<Boss_2_NormalShoot> shotBehav;
    ObjRef shootNozzleParent;            // the ring that spins about the world's up axis
    int minRandTimerShootStartAgain = 1; // seconds, inclusive: pause after an attack, sway re-roll period
    int maxRandTimerShootStartAgain = 3; // exclusive
    ObjRef lazorHeading;                 // the point the laser's aim follows
    ObjRef leftRotGoal;
    ObjRef rightRotGoal;
    float lazorTimer = 0;                // seconds the laser hurts before the gun switches it off
    int amountBackAndForth = 2;          // a laser sweeps this many times and once more
    float speedLazor = 1;                // seconds per sweep
    bool allowRandomlyFired = false;     // the laser leaves the draw and fires on its own timer
    int minRandTimerLazorStartAgain = 3; // seconds, inclusive
    int maxRandTimerLazorStartAgain = 8; // exclusive
    std::vector<Ref<ShotController>> touhouAttackOBJ;
    std::vector<int> touhouAttackWeight; // one per controller, same order
    float touhouTimer = 0;               // seconds a controller's pattern runs
    bool keepMovingWhileShooting = false;
    int shootNormal = 0; // weights of the three attacks
    int shootLazer = 0;
    int shootTouhou = 0;
    bool GoRight = false; // sway target: x = 2, else x = -2
    bool Move = false;    // the boss sways

    static constexpr float kSpinAccel = 35; // degrees per second, per second
    static constexpr float kSpinTop = 70;   // degrees per second at full spin
    static constexpr float kSwayX = 2;      // the sway's ends, world x
    static constexpr float kSwaySpeed = 5;  // units per second

    void OnStart() override;
    void OnUpdate() override;

    void playaudio();
    void DelayAttack();
    void DelayMovement();
    void InitiateMovement();
    void Attack();
    void ShootLazor();
    void ShootTohou();
    void stopShootTouhou();
    void StopAttack();
    void StartMovingLazorHead();
    Sequence LazorMov();
    void StopEverything() override;

    // The phase's working state, read by tests and the trace.
    bool shootStart = false;         // a normal or package attack is under way: the ring spins up
    bool Right = false;              // spin direction of the current attack: true toward +70
    float speedRotat = 0;            // the ring's spin, degrees per second
    bool StartShotBul = true;        // the normal pattern of this attack is still to fire
    bool StartTouhouShotBul = false; // a package pattern runs
    int RandomizeVal = 0;
    bool rotateRight = false; // the goal of the next sweep: true rightRotGoal
    int sumTotalShoot = 0;
    bool lazor = false; // a laser chosen by weight is under way (no sway)

private:
    void Spin(float dt);
    void ScheduleTimedLaser();
};

} // namespace rf
