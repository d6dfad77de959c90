// Boss 1's health and the end of its phases.
#include "bosses/boss1/Boss_1_Alpha_Behav.hpp"

#include "bosses/BossFinish.hpp"
#include "bosses/BossHit.hpp"
#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss1/Boss1_Phase3_Additional_Behav.hpp"
#include "bosses/boss1/Boss1_Shoot_Behav.hpp"
#include "bosses/boss1/Boss1_Throw_Behav.hpp"
#include "bosses/boss1/Boss_1_Phase_2_Additional_Behav.hpp"
#include "platform/sequence_helpers.hpp"
#include "player/Player_Controller.hpp"
#include "stage/RoadParentScript.hpp"
#include "state/Stage.hpp"
#include "state/StaticVal.hpp"
#include "state/_GameManager.hpp"

#include <cstdlib>

namespace rf {

namespace {
// A shield's number is its object's name read as a decimal integer ("3" is shield 3).
int ShieldNumber(const std::string& name) { return int(std::strtol(name.c_str(), nullptr, 10)); }

// Phases 1 and 2: 2 s after the death animation's trigger the road builds the tunnel, and the
// next phase loads on a following frame (a wait of 0 s of game time).
Sequence TunnelThenNextPhase(Boss_1_Alpha_Behav* boss) {
    co_await WaitGame(2.0);
    boss->EnableTunnel();
    co_await WaitGame(0.0);
    boss->EnableTunnelForTransition();
}

// Phase 3: 0.5 s of game time in slow motion (2.5 s of real time at the death's scale), then the
// boss drives off at full speed, and 1 s later the result panel opens.
Sequence SlowMotionFinish(Boss_1_Alpha_Behav* boss) {
    co_await WaitGame(0.5);
    boss->EnableMoveDeadPhase3();
    // EnableMoveDeadPhase3 has just set the time scale back to 1, so this second of game time is
    // also a second of real time.
    co_await WaitGame(1.0);
    boss->LevelFinish();
}
} // namespace

void Boss_1_Alpha_Behav::SetBoth(const char* param, bool v) {
    if (SelfAnimate) SelfAnimate->SetBool(param, v);
    if (TailAnimate) TailAnimate->SetBool(param, v);
}

void Boss_1_Alpha_Behav::Sound(int index) {
    if (bossaudio) bossaudio->PlayOnce(index);
}

// The current stage decides which phase flag both animators get; a stage that is none of boss 1's
// three sets no flag.
void Boss_1_Alpha_Behav::OnCreate() {
    const StageEntry& stage = CurrentStage();
    if (stage.Is(kBoss1, 0)) {
        SetBoth("Phase 1", true);
        if (StaticVal::spawnBuilding) {
            // a retry in the same run: no entrance, the attacks start from here
            SetBoth("replay", true);
            if (auto* gun = gameObject()->Get<Boss1_Shoot_Behav>()) gun->StartAttack();
        }
    } else if (stage.Is(kBoss1, 1)) {
        SetBoth("Phase 2", true);
    } else if (stage.Is(kBoss1, 2)) {
        SetBoth("Phase 3", true);
    }
    deadMove = false;
}

// Idle until AnimationDeadTrigger or EnableMoveDeadPhase3 sets deadMove. Scaling by the frame's
// time keeps the speed the same at any frame rate.
void Boss_1_Alpha_Behav::OnUpdate() {
    // the beaten boss drives off down the road
    if (deadMove)
        gameObject()->Translate(Forward(gameObject()->rotation()) * StaticVal::RoadSpeed * DeltaTime(), Space::World);
}

// The end of the phase is judged by the bar's fill, not by health, so without a bar the hit is
// traced with a fill of 1 and the method returns before the death test.
void Boss_1_Alpha_Behav::UpdateHealth(float multiplier) {
    Image* bar = healthBar.get();
    const BossHit hit = TakeBossHit(*this, multiplier, health, bar, RendererBoss.get(), MaterialDamage);
    const float d = hit.damage;
    BaseHealthDecreaseImage = hit.share;
    const float fill = bar ? bar->fillAmount() : 1.f;
    world().Trace("boss_damage", {{"value", d}, {"health", fill}});
    if (!bar) {
        LogOnce("Boss_1_Alpha_Behav on '" + gameObject()->name() + "': no health bar set");
        return;
    }
    if (fill > kDeadFill) return;
    // This runs on every hit at or below the threshold, also after the phase has ended; the
    // DoSpawnTunnel test below is what keeps EndPhase to a single run.
    if (player)
        if (auto* pc = player->Get<Player_Controller>()) pc->DisableMovementAndShot();
    if (!DoSpawnTunnel) return; // the phase has already ended
    EndPhase();
}

// Stops whatever attacks in the current phase, then starts its death. Phases 1 and 2 only set
// "dead" on the body here and continue in AnimationDeadTrigger, while phase 3 runs its own
// sequence. Clearing DoSpawnTunnel makes later hits stop short of this method, so the score is
// submitted once.
void Boss_1_Alpha_Behav::EndPhase() {
    for (const ObjRef& holder : BulletParent)
        if (holder) holder->SetActive(false);
    const StageEntry& stage = CurrentStage();
    auto* gun = gameObject()->Get<Boss1_Shoot_Behav>();
    auto* thrower = gameObject()->Get<Boss1_Throw_Behav>();
    if (stage.Is(kBoss1, 0)) {
        if (gun) {
            gun->SetEnabled(false);
            gun->StopCor();
        }
        if (SelfAnimate) SelfAnimate->SetBool("dead", true);
    } else if (stage.Is(kBoss1, 1)) {
        if (thrower) {
            thrower->SetEnabled(false);
            thrower->StopCor();
        }
        // the escort dies with the boss: no more spin attacks through the tunnel and the stat-up choice
        if (GameObject* group = world().Find("CecungukPhase2"))
            if (auto* extra = group->Get<Boss_1_Phase_2_Additional_Behav>()) extra->StopShooting();
        if (SelfAnimate) SelfAnimate->SetBool("dead", true);
    } else if (stage.Is(kBoss1, 2)) {
        // The attack cycle goes first, so that what drives the gun has already ended when the gun
        // itself is stopped.
        if (auto* extra = gameObject()->Get<Boss1_Phase3_Additional_Behav>()) extra->StopCor();
        if (gun) {
            gun->SetEnabled(false);
            gun->StopCor();
        }
        if (thrower) {
            thrower->SetEnabled(false);
            thrower->StopCor();
        }
        StartSequence(Phase3DeathSequence());
    }
    DoSpawnTunnel = false;
    world().Trace("boss_phase_end", {{"scene", world().activeSceneName()}});
    if (gamemanager) gamemanager->SubmitPhaseScore();
}

// Phase 3's death in order: the body, the six minions one after another, the blast, and last the
// tail.
Sequence Boss_1_Alpha_Behav::Phase3DeathSequence() {
    if (SelfAnimate) SelfAnimate->SetBool("dead", true);
    auto* extra = gameObject()->Get<Boss1_Phase3_Additional_Behav>();
    // Each step is followed by its 0.2 s wait, so the minions go at 0, 0.2, 0.4, 0.6, 0.8 and 1.0
    // s and the blast below comes at about 1.2 s.
    co_await Volley(6, 0.2, GameClock(), [this, extra](int i) {
        // run here, so that the minion behaviour stopping its own sequences does not end it
        if (extra) StartSequence(extra->changeCecungukAnimDead(i));
        Sound(5);
    });
    // The blast is found by position: it must stay the boss's first child.
    if (GameObject* blast = gameObject()->child(0)) blast->SetActive(true);
    Sound(5);
    if (TailAnimate) TailAnimate->SetBool("dead", true);
}

void Boss_1_Alpha_Behav::PlayStartExplosionSound() { Sound(4); }

// Finishes phases 1 and 2. The boss starts driving off at once, while the sequence is still in its
// 2 s wait before the tunnel. A missing ExplosionDead costs only the blast and its sound; the next
// phase still loads.
void Boss_1_Alpha_Behav::AnimationDeadTrigger() {
    const StageEntry& stage = CurrentStage();
    // EndPhase set "dead" on the body alone in these phases, so the tail follows here.
    if ((stage.Is(kBoss1, 0) || stage.Is(kBoss1, 1)) && TailAnimate) TailAnimate->SetBool("dead", true);
    StartSequence(TunnelThenNextPhase(this));
    deadMove = true;
    if (ExplosionDead) {
        ExplosionDead->SetActive(true);
        Sound(4);
    }
}

// Only raises two flags on the road, which does the building itself. The request is traced even
// when no road is set.
void Boss_1_Alpha_Behav::EnableTunnel() {
    if (RoadParentScript* road = roadParentScript.get()) {
        road->SpawnTunnel = true;
        road->StartTunnel = true;
    }
    world().Trace("tunnel_requested");
}

void Boss_1_Alpha_Behav::EnableTunnelForTransition() {
    if (gamemanager) gamemanager->StartLoadScene();
}

void Boss_1_Alpha_Behav::AnimationDeadTriggerPhase3() {
    if (!ExplosionDead) return; // without the blast there is no finish
    ExplosionDead->SetActive(true);
    // The time scale and the audio pitch drop together to 0.2, and EnableMoveDeadPhase3 must run
    // to bring both back to 1. SlowMotionFinish calls it after 0.5 s of game time.
    world().SetTimeScale(0.2f);
    if (bossaudio && bossaudio->asource) bossaudio->asource->pitch = 0.2f;
    StartSequence(SlowMotionFinish(this));
}

void Boss_1_Alpha_Behav::EnableMoveDeadPhase3() {
    deadMove = true;
    world().SetTimeScale(1.f);
    if (bossaudio && bossaudio->asource) bossaudio->asource->pitch = 1.f;
}

// In the normal finish the pitch is already back at 1 by now; 1 is also passed when there is no
// audio source.
void Boss_1_Alpha_Behav::LevelFinish() {
    FinishBossLevel(world(), bossaudio && bossaudio->asource ? bossaudio->asource->pitch : 1.f, ingameUI.get());
}

// The shield's name drives the animation: "3" sets Phase2DeadVal to 3. A name that does not begin
// with a number reads as 0, the same value the delayed step uses to clear the parameter, so
// shields need names from "1" up.
void Boss_1_Alpha_Behav::Phase2ShieldDestroy(GameObject* shield) {
    if (!shield) return;
    if (SelfAnimate) SelfAnimate->SetInteger("Phase2DeadVal", ShieldNumber(shield->name()));
    world().Trace("boss_shield_broken", {{"shield", shield->name()}});
    StartSequence(Phase2ShieldDestroyAnimationDelay(shield, 0.8f));
}

// Takes the shield away once its animation has had its time. The escort's counter drops and its
// move starts even if the shield object has gone during the wait; a counter of 3 becomes 2 and
// moveCor(2) runs.
Sequence Boss_1_Alpha_Behav::Phase2ShieldDestroyAnimationDelay(ObjRef shield, float seconds) {
    co_await WaitGame(seconds);
    if (SelfAnimate) SelfAnimate->SetInteger("Phase2DeadVal", 0);
    if (GameObject* group = world().Find("CecungukPhase2"))
        if (auto* extra = group->Get<Boss_1_Phase_2_Additional_Behav>()) {
            extra->counter -= 1;
            // Started on the escort's behaviour, not on the boss, so the move belongs to the
            // escort's own sequences.
            extra->StartSequence(extra->moveCor(extra->counter));
        }
    // The reference is tested again because the object may have been destroyed during the wait.
    if (!shield) co_return;
    const bool first = shield->name() == "1";
    shield->SetActive(false);
    if (first) {
        // shield "1" also uncovers a further part of the boss
        GameObject* a = gameObject()->child(1);
        // The part is reached by child positions (second child, its first child, that one's second
        // child), so reordering the boss's hierarchy changes what is uncovered. A missing step
        // ends in null and nothing is shown.
        GameObject* b = a ? a->child(0) : nullptr;
        GameObject* part = b ? b->child(1) : nullptr;
        if (part) part->SetActive(true);
    }
}

// Counterpart of the MaterialDamage that UpdateHealth hands to TakeBossHit: it puts the normal
// look back.
void Boss_1_Alpha_Behav::reenableNormalMat() {
    if (RendererBoss) RendererBoss->material = MaterialNormal;
}

void Boss_1_Alpha_Behav::PlayExplosion() { Sound(3); }

// Methods that return a Sequence are registered with Seq and the void ones with Op, so a method
// whose return type changes must move between the two.
RF_CLASS(Boss_1_Alpha_Behav) {
    c.Field("health", &Boss_1_Alpha_Behav::health)
        .Field("gamemanager", &Boss_1_Alpha_Behav::gamemanager)
        .Field("ingameUI", &Boss_1_Alpha_Behav::ingameUI)
        .Field("healthBar", &Boss_1_Alpha_Behav::healthBar)
        .Field("BaseHealthDecreaseImage", &Boss_1_Alpha_Behav::BaseHealthDecreaseImage)
        .Field("SelfAnimate", &Boss_1_Alpha_Behav::SelfAnimate)
        .Field("TailAnimate", &Boss_1_Alpha_Behav::TailAnimate)
        .Field("RendererBoss", &Boss_1_Alpha_Behav::RendererBoss)
        .Field("MaterialNormal", &Boss_1_Alpha_Behav::MaterialNormal)
        .Field("MaterialDamage", &Boss_1_Alpha_Behav::MaterialDamage)
        .Field("roadParentScript", &Boss_1_Alpha_Behav::roadParentScript)
        .Field("DoSpawnTunnel", &Boss_1_Alpha_Behav::DoSpawnTunnel)
        .Field("ExplosionDead", &Boss_1_Alpha_Behav::ExplosionDead)
        .Field("bossaudio", &Boss_1_Alpha_Behav::bossaudio)
        .Field("deadMove", &Boss_1_Alpha_Behav::deadMove)
        .Field("player", &Boss_1_Alpha_Behav::player)
        .Field("BulletParent", &Boss_1_Alpha_Behav::BulletParent)
        .Op("UpdateHealth", &Boss_1_Alpha_Behav::UpdateHealth)
        .Op("PlayStartExplosionSound", &Boss_1_Alpha_Behav::PlayStartExplosionSound)
        .Op("AnimationDeadTrigger", &Boss_1_Alpha_Behav::AnimationDeadTrigger)
        .Op("AnimationDeadTriggerPhase3", &Boss_1_Alpha_Behav::AnimationDeadTriggerPhase3)
        .Op("EnableMoveDeadPhase3", &Boss_1_Alpha_Behav::EnableMoveDeadPhase3)
        .Op("LevelFinish", &Boss_1_Alpha_Behav::LevelFinish)
        .Op("Phase2ShieldDestroy", &Boss_1_Alpha_Behav::Phase2ShieldDestroy)
        .Op("EnableTunnel", &Boss_1_Alpha_Behav::EnableTunnel)
        .Op("EnableTunnelForTransition", &Boss_1_Alpha_Behav::EnableTunnelForTransition)
        .Op("reenableNormalMat", &Boss_1_Alpha_Behav::reenableNormalMat)
        .Op("PlayExplosion", &Boss_1_Alpha_Behav::PlayExplosion)
        .Seq("Phase3DeathSequence", &Boss_1_Alpha_Behav::Phase3DeathSequence);
}

} // namespace rf
