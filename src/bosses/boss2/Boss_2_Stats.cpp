// Boss 2's health and the end of its phases.
#include "bosses/boss2/Boss_2_Stats.hpp"

#include "bosses/BossFinish.hpp"
#include "bosses/BossHit.hpp"
#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss2/Boss_2_Phase_1_Anim_Trigger.hpp"
#include "player/Player_Controller.hpp"
#include "stage/RoadParentScript.hpp"
#include "state/Stage.hpp"
#include "state/_GameManager.hpp"

namespace rf {

// Drives the boss from a hit to the end of its phase. UpdateHealth has TakeBossHit apply the
// damage and calls EndPhase once the bar falls below kDeadFill; DoSpawnTunnel, cleared there,
// stops a second ending. EndPhase branches on the current stage: the first two phases go through
// EnableTunnel to the next scene, while the third runs the timers AnimationDeadTriggerPhase3,
// EnableMoveDeadPhase3 and LevelFinish.
void Boss_2_Stats::SetBool(const char* param, bool v) {
    if (SelfAnimate) SelfAnimate->SetBool(param, v);
}

void Boss_2_Stats::SetPitch(float pitch) {
    if (bossaudio && bossaudio->asource) bossaudio->asource->pitch = pitch;
}

bool Boss_2_Stats::Alive() const {
    const Image* bar = healthBar.get();
    // Without a bar only DoSpawnTunnel decides. A fill of exactly kDeadFill still counts as alive,
    // which matches the strict comparison in UpdateHealth.
    return DoSpawnTunnel && (!bar || bar->fillAmount() >= kDeadFill);
}

void Boss_2_Stats::UpdateHealth(float multiplier) {
    Image* bar = healthBar.get();
    // Damage points are divided by health: at 300, a hit of 15 points is worth 0.05 of the bar.
    const BossHit hit = TakeBossHit(*this, multiplier, health, bar, RendererBoss.get(), MaterialDamage);
    BaseHealthDecreaseImage = hit.share;
    // The fill is the only record of health, so without a bar the death check below has nothing to
    // read and the phase does not end from damage.
    if (!bar) {
        LogOnce("Boss_2_Stats on '" + gameObject()->name() + "': no health bar set");
        return;
    }
    world().Trace("boss_damage", {{"value", hit.damage}, {"health", bar->fillAmount()}});
    if (bar->fillAmount() < kDeadFill && DoSpawnTunnel) EndPhase();
}

void Boss_2_Stats::EndPhase() {
    SetBool("dead", true);
    const StageEntry& stage = CurrentStage();
    // The stage's phase index counts from 0, so 0, 1 and 2 are phases 1, 2 and 3.
    if (stage.Is(kBoss2, 0)) {
        if (bossBehav) bossBehav->StopEverything();
        if (auto* trigger = gameObject()->Get<Boss_2_Phase_1_Anim_Trigger>()) trigger->EnableExplosion();
        EnableTunnel();
    } else if (stage.Is(kBoss2, 1)) {
        if (bossBehav2) bossBehav2->StopEverything();
        // Phase 2's StopEverything does not touch the animator, so a death in mid-pattern would
        // leave "attack" set beside "dead" without this loop.
        for (const char* p : {"fainted", "attack", "attack_mortar", "moveRight", "moveLeft"}) SetBool(p, false);
        SetBool("dead", true);
        EnableTunnel();
    } else if (stage.Is(kBoss2, 2)) {
        if (bossBehav3) bossBehav3->StopEverything();
        SetBool("fainted", false);
        SetBool("attack_mortar", false);
        SetBool("dead", true);
        // No tunnel here: the last phase leads to the level's finish, 2 s after the death.
        Schedule("AnimationDeadTriggerPhase3", 2.f);
    }
    if (playerCon) playerCon->DisableMovementAndShot();
    // From here on Alive() is false, and further hits cannot submit the score or book the scene
    // change again.
    DoSpawnTunnel = false;
    world().Trace("boss_phase_end", {{"scene", world().activeSceneName()}});
    if (gamemanager) gamemanager->SubmitPhaseScore();
    for (const ObjRef& holder : bulletParent)
        if (holder) holder->SetActive(false);
}

void Boss_2_Stats::reenableNormalMat() {
    if (RendererBoss) RendererBoss->material = MaterialNormal;
}

void Boss_2_Stats::EnableTunnel() {
    // A missing road skips only the tunnel; the load of the next scene is still booked below.
    if (RoadParentScript* road = roadParentScript.get()) {
        road->SpawnTunnel = true;
        road->StartTunnel = true;
    }
    world().Trace("tunnel_requested");
    Schedule("EnableTunnelForTransition", 0.f); // runs on a following frame
}

void Boss_2_Stats::EnableTunnelForTransition() {
    if (gamemanager) gamemanager->StartLoadScene();
}

// 2 s of game time after the death: slow motion for 0.5 s of game time (2.5 s of real time).
void Boss_2_Stats::AnimationDeadTriggerPhase3() {
    world().SetTimeScale(0.2f);
    SetPitch(0.2f);
    Schedule("EnableMoveDeadPhase3", 0.5f);
}

// Puts time and pitch back to normal. The slow motion ends through this timer, so cancelling it
// would leave the game at a fifth of its speed.
void Boss_2_Stats::EnableMoveDeadPhase3() {
    world().SetTimeScale(1.f);
    SetPitch(1.f);
    // The result comes 2 + 0.5 + 1 = 3.5 s of game time after the death, which is 2 + 2.5 + 1 =
    // 5.5 s of real time.
    Schedule("LevelFinish", 1.f);
}

void Boss_2_Stats::LevelFinish() {
    // Without a boss audio source a normal pitch of 1 is passed on.
    FinishBossLevel(world(), bossaudio && bossaudio->asource ? bossaudio->asource->pitch : 1.f, ingameUI.get());
}

RF_CLASS(Boss_2_Stats) {
    c.Field("health", &Boss_2_Stats::health)
        .Field("ingameUI", &Boss_2_Stats::ingameUI)
        .Field("bossBehav", &Boss_2_Stats::bossBehav)
        .Field("bossBehav2", &Boss_2_Stats::bossBehav2)
        .Field("bossBehav3", &Boss_2_Stats::bossBehav3)
        .Field("bulletParent", &Boss_2_Stats::bulletParent)
        .Field("playerCon", &Boss_2_Stats::playerCon)
        .Field("gamemanager", &Boss_2_Stats::gamemanager)
        .Field("healthBar", &Boss_2_Stats::healthBar)
        .Field("DoSpawnTunnel", &Boss_2_Stats::DoSpawnTunnel)
        .Field("roadParentScript", &Boss_2_Stats::roadParentScript)
        .Field("BaseHealthDecreaseImage", &Boss_2_Stats::BaseHealthDecreaseImage)
        .Field("SelfAnimate", &Boss_2_Stats::SelfAnimate)
        .Field("RendererBoss", &Boss_2_Stats::RendererBoss)
        .Field("MaterialNormal", &Boss_2_Stats::MaterialNormal)
        .Field("MaterialDamage", &Boss_2_Stats::MaterialDamage)
        .Field("bossaudio", &Boss_2_Stats::bossaudio)
        .Field("ExplosionDead", &Boss_2_Stats::ExplosionDead)
        .Op("UpdateHealth", &Boss_2_Stats::UpdateHealth)
        .Op("reenableNormalMat", &Boss_2_Stats::reenableNormalMat)
        .Op("EnableTunnel", &Boss_2_Stats::EnableTunnel)
        .Op("EnableTunnelForTransition", &Boss_2_Stats::EnableTunnelForTransition)
        .Op("AnimationDeadTriggerPhase3", &Boss_2_Stats::AnimationDeadTriggerPhase3)
        .Op("EnableMoveDeadPhase3", &Boss_2_Stats::EnableMoveDeadPhase3)
        .Op("LevelFinish", &Boss_2_Stats::LevelFinish);
}

} // namespace rf
