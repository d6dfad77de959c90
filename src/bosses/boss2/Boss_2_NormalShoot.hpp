// Boss 2's gun: a pool of plain bullets fired from a set of muzzles in one of four patterns, and the
// laser with its harmless warning. The phase behaviours decide when to fire and what.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss1_Audio;

class Boss_2_NormalShoot : public Behaviour {
public:
    ObjRef Bullet1Parent; // the pool: its children are the bullets
    TemplateRef Bullet1;  // one bullet, carrying Boss_2_Bullet_1_Script; kept inactive
    int Bullet1AmountToSpawn = 0;
    float timerShot = 0.2f;                  // game seconds between two volleys of a pattern
    int shootAmount = 0;                     // volleys per pattern
    std::vector<ObjRef> BulletSpawnLocation; // the muzzles; an optional first child is the flash
    ObjRef LazorParent;                      // the laser; its first child carries the hit volume
    bool autoDisable = true;                 // the laser sequence switches the laser off at its end
    bool isPause = false;
    Ref<Boss1_Audio> bossaudio;
    Ref<Animator> anim;
    bool attackIdle = true;

    void OnStart() override;

    // One pattern: `val` 0, 1 or 2 fires each volley from one, two or three muzzles drawn at the
    // start, any other value from a new muzzle each volley; with `random`, `val` is drawn from 0 to 5.
    void StartAttack(bool random, int val);
    void StartAttackLazor(float timer);
    Sequence ShootLazor(float timing);
    void StopLazor();
    void reEnableAttack(bool ignored);
    void StopEveryCorNonDisable();
    void StopCor();

    Sequence BulletBehav1SameLocation();
    Sequence BulletBehav2SameLocation();
    Sequence BulletBehav3SameLocation();
    Sequence TotalRandom();

    // For the trace and tests: bullets fired so far, and the muzzle of each in order.
    int bulletsFired = 0;
    std::vector<int> muzzlesFired;

private:
    // One bullet from muzzle m: false when every bullet is in flight (or m is missing).
    bool FireFrom(int m);
    // The first bullet of the pool that is inactive in the hierarchy.
    GameObject* FreeBullet() const;
    // `n` different muzzles, drawn uniformly; fewer when there are not that many.
    std::vector<int> DrawMuzzles(int n) const;
    Sequence FixedMuzzles(int n, const char* pattern);
    void SetLaserHurts(bool on);
    int Muzzles() const { return int(BulletSpawnLocation.size()); }
};

} // namespace rf
