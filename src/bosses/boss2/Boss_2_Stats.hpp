// Boss 2's health and the end of its phases: the health bar (its fill is the whole health state),
// the damage flash, the death once per phase, the tunnel and the next scene after phases 1 and 2,
// the slow-motion finish and the result panel after phase 3.
#pragma once

#include "bosses/boss2/Boss2PhaseBehav.hpp"
#include "platform/platform.hpp"
#include "state/StageUI.hpp"

namespace rf {

class _GameManager;
class Boss1_Audio;
class Player_Controller;
class RoadParentScript;

class Boss_2_Stats : public Behaviour {
public:
    float health = 300; // only the divisor that turns damage points into a share of the bar
    Ref<StageUI> ingameUI;
    Ref<Boss2PhaseBehav> bossBehav;   // phase 1
    Ref<Boss2PhaseBehav> bossBehav2;  // phase 2
    Ref<Boss2PhaseBehav> bossBehav3;  // phase 3
    std::vector<ObjRef> bulletParent; // every holder of the boss's bullets; hidden at its death
    Ref<Player_Controller> playerCon;
    Ref<_GameManager> gamemanager;
    Ref<Image> healthBar;
    bool DoSpawnTunnel = true; // true until this phase's death has been handled
    Ref<RoadParentScript> roadParentScript;
    float BaseHealthDecreaseImage = 0;
    Ref<Animator> SelfAnimate;
    Ref<MeshRenderer> RendererBoss;
    MaterialRef MaterialNormal;
    MaterialRef MaterialDamage;
    Ref<Boss1_Audio> bossaudio;
    ObjRef ExplosionDead;

    static constexpr float kDeadFill = 0.0001f;

    void UpdateHealth(float multiplier);
    void reenableNormalMat();
    void EnableTunnel();
    void EnableTunnelForTransition();
    void AnimationDeadTriggerPhase3();
    void EnableMoveDeadPhase3();
    void LevelFinish();

    // The boss still lives: its bar is above the dead mark and its death has not been handled.
    bool Alive() const;

private:
    void EndPhase();
    void SetBool(const char* param, bool v);
    void SetPitch(float pitch);
};

} // namespace rf
