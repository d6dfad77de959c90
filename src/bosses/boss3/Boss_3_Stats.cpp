// Boss 3's health and the end of its phases.
#include "bosses/boss3/Boss_3_Stats.hpp"

#include "bosses/BossFinish.hpp"
#include "bosses/boss1/Boss1_Audio.hpp"
#include "player/Player_Controller.hpp"
#include "stage/RoadParentScript.hpp"
#include "state/Stage.hpp"
#include "state/StaticVal.hpp"
#include "state/_GameManager.hpp"

namespace rf {

void Boss_3_Stats::OnStart() {
    // a previous phase's death left the road rushing at full speed
    StaticVal::RoadSpeed = StaticVal::InitialRoadSpeed;
}

// Turns a hit into a share of the bar: at health 300 one point takes 1/300, about 0.0033, so a
// full bar lasts 300 plain hits. health must not be 0, since it is the divisor.
void Boss_3_Stats::UpdateHealth(float multiplier) {
    const float d = multiplier > 0 ? multiplier : 1.f; // a hit without bonus still takes one point
    BaseHealthDecreaseImage = d / health;
    Image* bar = healthBar.get();
    // Without a bar there is no health state to lower, so the phase cannot end through hits.
    if (!bar) {
        LogOnce("Boss_3_Stats on '" + gameObject()->name() + "': no health bar set");
        return;
    }
    bar->SetFillAmount(bar->fillAmount() - BaseHealthDecreaseImage);
    world().Trace("boss_damage", {{"value", d}, {"health", bar->fillAmount()}});
    // The small threshold lets a remainder left by repeated float subtraction count as dead.
    // EndPhase clears DoSpawnTunnel, so later hits still lower the bar but do not end the phase
    // twice.
    if (bar->fillAmount() < kDeadFill && DoSpawnTunnel) EndPhase();
}

// Looks the fighters up by class name on the boss's own object; one that is absent is skipped.
void Boss_3_Stats::DisableFighters(const char* phaseBehaviour) {
    // disabling them cancels their scheduled calls and ends their sequences
    for (const char* name : {phaseBehaviour, "Boss_3_Normal_Shoot", "Boss_3_Parry_Shoot"})
        if (Behaviour* b = gameObject()->GetByClass(name)) b->SetEnabled(false);
}

// The branches differ in what comes next: the first two phases go through the tunnel to the scene
// load, the third to the slow-motion finish. A stage that matches none of them gets only the
// common steps and schedules nothing.
void Boss_3_Stats::EndPhase() {
    // Static, so the value outlives this object; OnStart puts the initial speed back.
    StaticVal::RoadSpeed = kDeathRoadSpeed;
    const StageEntry& stage = CurrentStage();
    if (stage.Is(kBoss3, 0)) {
        if (SelfAnimate) SelfAnimate->SetBool("dead", true);
        DisableFighters("Boss_3_Phase_1_Behav");
        EnableTunnel();
    } else if (stage.Is(kBoss3, 1)) {
        if (SelfAnimate) SelfAnimate->SetBool("dead", true);
        DisableFighters("Boss_3_Phase_2_Behav");
        EnableTunnel();
    } else if (stage.Is(kBoss3, 2)) {
        // the third phase runs the second phase's behaviour
        if (SelfAnimate) SelfAnimate->SetBool("deadEnd", true);
        DisableFighters("Boss_3_Phase_2_Behav");
        Schedule("AnimationDeadTriggerPhase3", 2.f);
    }
    if (playerCon) playerCon->DisableMovementAndShot();
    DoSpawnTunnel = false;
    world().Trace("boss_phase_end", {{"scene", world().activeSceneName()}});
    if (gamemanager) gamemanager->SubmitPhaseScore();
    for (const ObjRef& holder : bulletParent)
        if (holder) holder->SetActive(false);
}

// The scene load is scheduled even when no road is set, so a missing tunnel does not stop the game
// from moving on.
void Boss_3_Stats::EnableTunnel() {
    if (RoadParentScript* road = roadParentScript.get()) {
        road->SpawnTunnel = true;
        road->StartTunnel = true;
    }
    world().Trace("tunnel_requested");
    Schedule("EnableTunnelForTransition", 2.f);
}

void Boss_3_Stats::EnableTunnelForTransition() {
    if (gamemanager) gamemanager->StartLoadScene();
}

void Boss_3_Stats::SetPitch(float pitch) {
    if (bossaudio && bossaudio->asource) bossaudio->asource->pitch = pitch;
}

// Each step schedules the next in game time. Counted in real time from the death it is 2 s to
// here, 2.5 s slowed and 1 s more, so LevelFinish comes after about 5.5 s.
void Boss_3_Stats::AnimationDeadTriggerPhase3() {
    world().SetTimeScale(0.2f);
    SetPitch(0.2f);
    Schedule("EnableMoveDeadPhase3", 0.5f); // 2.5 s of real time at this scale
}

void Boss_3_Stats::EnableMoveDeadPhase3() {
    // The time scale belongs to the whole world; without this step the game would stay slowed.
    world().SetTimeScale(1.f);
    SetPitch(1.f);
    Schedule("LevelFinish", 1.f);
}

void Boss_3_Stats::LevelFinish() {
    FinishBossLevel(world(), bossaudio && bossaudio->asource ? bossaudio->asource->pitch : 1.f, ingameUI.get());
}

void Boss_3_Stats::PlayRunAudio() {
    if (bossaudio) bossaudio->PlayOnce(1);
}

void Boss_3_Stats::reenableNormalMat() {
    if (RendererBoss) RendererBoss->material = MaterialNormal;
}

// The strings given to Schedule in this class match Op names below, so keep the two in step.
RF_CLASS(Boss_3_Stats) {
    c.Field("health", &Boss_3_Stats::health)
        .Field("bossaudio", &Boss_3_Stats::bossaudio)
        .Field("ingameUI", &Boss_3_Stats::ingameUI)
        .Field("bulletParent", &Boss_3_Stats::bulletParent)
        .Field("playerCon", &Boss_3_Stats::playerCon)
        .Field("gamemanager", &Boss_3_Stats::gamemanager)
        .Field("healthBar", &Boss_3_Stats::healthBar)
        .Field("DoSpawnTunnel", &Boss_3_Stats::DoSpawnTunnel)
        .Field("roadParentScript", &Boss_3_Stats::roadParentScript)
        .Field("BaseHealthDecreaseImage", &Boss_3_Stats::BaseHealthDecreaseImage)
        .Field("SelfAnimate", &Boss_3_Stats::SelfAnimate)
        .Field("RendererBoss", &Boss_3_Stats::RendererBoss)
        .Field("MaterialNormal", &Boss_3_Stats::MaterialNormal)
        .Field("MaterialDamage", &Boss_3_Stats::MaterialDamage)
        .Op("UpdateHealth", &Boss_3_Stats::UpdateHealth)
        .Op("EnableTunnel", &Boss_3_Stats::EnableTunnel)
        .Op("EnableTunnelForTransition", &Boss_3_Stats::EnableTunnelForTransition)
        .Op("AnimationDeadTriggerPhase3", &Boss_3_Stats::AnimationDeadTriggerPhase3)
        .Op("EnableMoveDeadPhase3", &Boss_3_Stats::EnableMoveDeadPhase3)
        .Op("LevelFinish", &Boss_3_Stats::LevelFinish)
        .Op("PlayRunAudio", &Boss_3_Stats::PlayRunAudio)
        .Op("reenableNormalMat", &Boss_3_Stats::reenableNormalMat);
}

} // namespace rf
