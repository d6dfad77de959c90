// Boss 1's phase-2 minion group ("CecungukPhase2"): after the opening it flies into place and
// spreads its two halves, then turns slowly about the stage's forward axis and, every few seconds,
// spins up and fires a spin attack through its own gun. Each broken shield sends it to its next
// position.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class _GameManager;
class Boss1_Shoot_Behav;

class Boss_1_Phase_2_Additional_Behav : public Behaviour {
public:
    Ref<_GameManager> gameManager;
    Ref<Boss1_Shoot_Behav> bossShoot;
    std::vector<Vec3> EndPosition;  // local end positions of the two halves
    std::vector<Vec3> MovePosition; // local positions of the group, by position number 0..4
    int counter = 4;
    int minTimeShoot = 2;
    int maxTimeShoot = 5; // exclusive
    int timerShoot = 4;
    int spintSpeed = 5;
    bool spinFlag = false;
    bool Right = true;
    bool startSpin = false;
    float speedRotat = 0;
    bool move = false;

    static constexpr float kMoveTime = 2.0f;
    static constexpr float kSpinAccel = 35; // degrees per second per second
    static constexpr float kRestRate = 10;  // degrees per second between cycles

    void OnStart() override;
    void OnUpdate() override;

    void StartMove();
    Sequence moveCor(int n);
    Sequence moveChildToPos();
    void StartShoot();
    Sequence shootDelay();
    void StartMoveGetHit();
    // The boss is dead: the group shoots no more (its cycle, the pending one and the gun's pattern end).
    void StopShooting();
};

// The turn rate rule shared by the phase-2 group and the phase-3 ring: while shooting the rate
// heads for +-target at `accel`, while resting back to +-rest; a rate already past the target is
// set to it at once.
float NextSpinRate(float rate, bool shooting, bool right, float target, float rest, float accel, float dt);

} // namespace rf
