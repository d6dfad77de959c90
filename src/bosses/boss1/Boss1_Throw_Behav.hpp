// Boss 1's thrower (phases 2 and 3): asks the body's animation for a throw ("attack" 1), shows the
// catchable object at a mouth when the clip says Ready, and flies it in a 1 s arc to where the ship
// was. The ship's shield may catch it mid-flight (StopLaunch) and throw it back to the same mouth
// (LaunchOrigin).
#pragma once

#include "platform/platform.hpp"
#include "player/ParryLauncher.hpp"

namespace rf {

class Boss_1_Alpha_Behav;
class _GameManager;

class Boss1_Throw_Behav : public Behaviour, public ParryLauncher {
public:
    float angle = 50;  // height of the arc at its middle, units
    ObjRef ObjToThrow; // the one catchable object, reused for every throw
    Vec3 StartPos{0};
    Vec3 currentPos{0};
    SeqHandle corThrow;
    ObjRef Player;
    Ref<Boss_1_Alpha_Behav> bossBehav;
    std::vector<ObjRef> BossShootOriginOBJ; // the mouths
    int valBossShootOrigin = 0;             // the mouth of every throw; the ship throws back to it
    Ref<_GameManager> gamemanager;
    bool PlayAudioCome = false;

    static constexpr float kFlightTime = 1.0f;

    void OnCreate() override;
    void OnStart() override;

    void playaudiocome();
    void InitiateAttack();
    void startAttack();
    void disableAttack();
    void Ready();
    void ThrowToPlayer();
    void Launch(GameObject* target);
    Sequence ThrowObj(ObjRef target);
    void StopLaunch() override;
    void StopCor();

    // The mouth of the throws, or null when the scene has none.
    GameObject* Mouth() const;
    GameObject* LaunchOrigin() const override { return Mouth(); }

private:
    void SetAttack(int v);
    void PlayThrowerSound(bool shot, int index);
};

} // namespace rf
