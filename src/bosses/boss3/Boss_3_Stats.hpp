// Boss 3's health and the end of its phases: the health bar (its fill is the whole health state),
// the road rushing into the tunnel at the death, the next scene after phases 1 and 2, the
// slow-motion finish and the result panel after phase 3.
#pragma once

#include "platform/platform.hpp"
#include "state/StageUI.hpp"

namespace rf {

class _GameManager;
class Boss1_Audio;
class Player_Controller;
class RoadParentScript;

class Boss_3_Stats : public Behaviour {
public:
    float health = 300; // only the divisor that turns damage points into a share of the bar
    Ref<Boss1_Audio> bossaudio;
    Ref<StageUI> ingameUI;            // the HUD
    std::vector<ObjRef> bulletParent; // holders of the boss's bullets, hidden at the death
    Ref<Player_Controller> playerCon;
    Ref<_GameManager> gamemanager;
    Ref<Image> healthBar;
    bool DoSpawnTunnel = true; // true until this phase's death has been handled
    Ref<RoadParentScript> roadParentScript;
    float BaseHealthDecreaseImage = 0;
    Ref<Animator> SelfAnimate;
    Ref<MeshRenderer> RendererBoss;
    MaterialRef MaterialNormal;
    MaterialRef MaterialDamage; // declared for a damage look; the hits do not flash the body

    static constexpr float kDeadFill = 0.0001f;
    static constexpr float kDeathRoadSpeed = 80; // the road rushes into the tunnel

    void OnStart() override;

    void UpdateHealth(float multiplier);
    void EnableTunnel();
    void EnableTunnelForTransition();
    void AnimationDeadTriggerPhase3();
    void EnableMoveDeadPhase3();
    void LevelFinish();
    void PlayRunAudio();
    void reenableNormalMat();

private:
    void EndPhase();
    void DisableFighters(const char* phaseBehaviour);
    void SetPitch(float pitch);
};

} // namespace rf
