// Boss 1's gun: a pool of bullet holders, a set of muzzles, four special lasers and a row of laser
// columns, and the bullet patterns that fire them. In phase 1 it also runs its own attack loop: a
// weighted pick handed to the animation controller ("attack"), whose clip calls IdleAttack or
// SpinAttack; the end of every pattern reports back through reEnableAttack.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Player_Controller;
class Boss1_Audio;

class Boss1_Shoot_Behav : public Behaviour {
public:
    Ref<Player_Controller> player;
    ObjRef Bullet1Parent; // children: holders, each with its bullet as first child
    TemplateRef Bullet1;  // one holder
    int Bullet1AmountToSpawn = 0;
    int bulletMoveSpiral = 0; // mode of the next pattern: 0 spiral at 8, 1 straight at 10
    int shootIdleWeight = 1;
    int shootSpinWeight = 2;
    ObjRef Bullet2Parent;                   // the laser columns
    std::vector<ObjRef> BulletSpecialLaser; // pairs 0/1 and 2/3; first child the beam
    float timerShot = 0.2f;                 // wait between two bullets, shared by every running pattern
    int shootAmount = 0;
    std::vector<ObjRef> BulletSpawnLocation; // the muzzles; an optional first child is the flash
    Ref<Boss1_Audio> bossaudio;
    Ref<Animator> anim;
    bool attackIdle = true;
    int attCounter = 0;
    int attCounterLazor = 0;
    bool enableLazerShot = true;
    float bulletBehav1SameLocationDelay = 0.05f;
    float bulletBehav22DiffLocatDelay = 0.05f;
    float bulletBehav3fullyRandDelay = 0.05f;
    float bulletBehavDiffLocatEveryPlaceDelay = 0.05f;
    float bulletBehavFullyRandDelay = 0.05f;
    float bulletBehavFullyRand2Delay = 0.05f;

    void OnStart() override;

    void StartAttack();
    void Delay();
    void IdleAttack();
    void SpinAttack();
    void reEnableAttack(bool ignored);
    void SpawnBullet();
    void StopCor();

    Sequence BulletBehav1SameLocation();
    Sequence BulletBehav22DiffLocat();
    Sequence BulletBehavDiffLocatEveryPlace();
    Sequence BulletBehavFullyRand(int count);
    Sequence BulletBehavFullyRand2(int count);
    Sequence BulletBehav5SemiHoming();
    Sequence BulletBehav3fullyRand();
    Sequence BulletBehavSpecialLaser();
    Sequence BulletBehav4Laser();

    // Bullets fired so far, for the trace and tests.
    int bulletsFired = 0;
    // Patterns that will report their end and have not yet done so.
    int patternsRunning = 0;
    // StartAttack has begun this gun's own attack loop (phase 1): pattern ends plan the next pick.
    bool ownLoop = false;
    // The laser columns stand (BulletBehav4Laser runs).
    bool columnsUp = false;

private:
    struct Shot {
        bool spiral = false;
        float speed = 10;
        int waypoint = -1; // the ship's waypoint for a semi-homing bullet
        Vec3 target{0};
    };
    // One bullet from muzzle m; false when the pool is exhausted or the muzzle is missing.
    bool FireStep(int m, const Shot& s);
    // The end of a pattern that reports: one fewer running, then reEnableAttack.
    void PatternEnded();
    Shot ByMode(int mode) const;
    int Muzzles() const { return int(BulletSpawnLocation.size()); }
    bool InPhase1() const;
    void NoteAttack(const char* kind);
};

} // namespace rf
