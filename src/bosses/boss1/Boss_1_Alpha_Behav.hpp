// Boss 1's health and the end of its phases: the health bar (its fill is the whole health state),
// the damage flash, the entrance chosen by the scene, the death once per phase, the tunnel and the
// next scene after phases 1 and 2, the minions' death and the slow-motion finish after phase 3.
#pragma once

#include "platform/platform.hpp"
#include "state/StageUI.hpp"

namespace rf {

class _GameManager;
class RoadParentScript;
class Boss1_Audio;

class Boss_1_Alpha_Behav : public Behaviour {
public:
    float health = 500; // only the divisor that turns damage points into a share of the bar
    Ref<_GameManager> gamemanager;
    Ref<StageUI> ingameUI; // the HUD
    Ref<Image> healthBar;
    float BaseHealthDecreaseImage = 0;
    Ref<Animator> SelfAnimate;
    Ref<Animator> TailAnimate;
    Ref<MeshRenderer> RendererBoss;
    MaterialRef MaterialNormal;
    MaterialRef MaterialDamage;
    Ref<RoadParentScript> roadParentScript;
    bool DoSpawnTunnel = true; // true until this phase's death has been handled
    ObjRef ExplosionDead;
    Ref<Boss1_Audio> bossaudio;
    bool deadMove = false;
    ObjRef player;
    std::vector<ObjRef> BulletParent;

    static constexpr float kDeadFill = 0.001f;

    void OnCreate() override;
    void OnUpdate() override;

    void UpdateHealth(float multiplier);
    Sequence Phase3DeathSequence();
    void PlayStartExplosionSound();
    void AnimationDeadTrigger();
    void AnimationDeadTriggerPhase3();
    void EnableMoveDeadPhase3();
    void LevelFinish();
    void Phase2ShieldDestroy(GameObject* shield);
    Sequence Phase2ShieldDestroyAnimationDelay(ObjRef shield, float seconds);
    void EnableTunnel();
    void EnableTunnelForTransition();
    void reenableNormalMat();
    void PlayExplosion();

private:
    void SetBoth(const char* param, bool v);
    void Sound(int index);
    void EndPhase();
};

} // namespace rf
