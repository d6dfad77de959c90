// The stand-in boss.
#include "bosses/StandInBoss.hpp"

#include "player/Player_Controller.hpp"
#include "state/_GameManager.hpp"

#include <cmath>

namespace rf {

namespace {
const TagId kPlayerBullet = InternTag("BulletNormal");
}

void StandInBoss::OnStart() {
    // The floor of 1 keeps the bar's division in OnContactEnter away from zero. With health 60,
    // the first hit sets the fill to 59 / 60, about 0.983.
    maxHealth_ = std::max(1.f, health);
    home_ = gameObject()->localPosition();
    if (!player)
        if (GameObject* p = world().FindWithTag("Player")) player = p->Get<Player_Controller>();
    if (dieAfter >= 0) Schedule("Die", dieAfter);
    world().Trace("boss_ready", {{"name", gameObject()->name()}, {"health", health}, {"label", label}});
}

void StandInBoss::OnUpdate() {
    if (dead_) {
        // sinks out of view once beaten
        gameObject()->Translate(Vec3(0, -4 * DeltaTime(), 0), Space::World);
        return;
    }
    t_ += DeltaTime();
    // t_ starts at 0, so the sway begins at home_ without a jump. At 0.6 turns a second one full
    // sway takes about 1.67 s.
    const float x = swayWidth * std::sin(t_ * swaySpeed * 6.2831853f);
    gameObject()->SetLocalPosition(home_ + Vec3(x, 0, 0));
}

void StandInBoss::OnContactEnter(GameObject* other) {
    if (dead_ || !other->CompareTag(kPlayerBullet)) return;
    other->SetActive(false);
    if (auto* bb = other->GetByClass("BulletBehav")) bb->Call("PlayHitParticle");
    health -= 1;
    if (healthBar) healthBar->SetFillAmount(health / maxHealth_);
    world().Trace("boss_health", {{"value", health}});
    if (health <= 0) Die();
}

void StandInBoss::Die() {
    if (dead_) return; // the phase ends once
    dead_ = true;
    // A timed end can come with points left, so health drops to 0 here; a value already below 0
    // stays.
    health = std::min(health, 0.f);
    if (player) player->DisableMovementAndShot();
    if (gamemanager) gamemanager->SubmitPhaseScore();
    world().Trace("boss_defeated", {{"name", gameObject()->name()}});
    // CurrentPhase 0 or 1 leads to the tunnel step, 2 and up to the result panel.
    const bool lastPhase = gamemanager && gamemanager->CurrentPhase >= 2;
    Schedule(lastPhase ? "LevelFinish" : "EnableTunnelForTransition", 1.5f);
}

void StandInBoss::EnableTunnelForTransition() {
    if (gamemanager) gamemanager->StartLoadScene();
}

void StandInBoss::LevelFinish() {
    if (player) player->DisableMovementAndShot();
    if (hud) hud->LevelFinish();
}

RF_CLASS(StandInBoss) {
    // The Op names are the same strings that OnStart and Die pass to Schedule, so rename them
    // together.
    c.Field("health", &StandInBoss::health)
        .Field("dieAfter", &StandInBoss::dieAfter)
        .Field("swayWidth", &StandInBoss::swayWidth)
        .Field("swaySpeed", &StandInBoss::swaySpeed)
        .Field("gamemanager", &StandInBoss::gamemanager)
        .Field("player", &StandInBoss::player)
        .Field("hud", &StandInBoss::hud)
        .Field("healthBar", &StandInBoss::healthBar)
        .Field("label", &StandInBoss::label)
        .Op("Die", &StandInBoss::Die)
        .Op("EnableTunnelForTransition", &StandInBoss::EnableTunnelForTransition)
        .Op("LevelFinish", &StandInBoss::LevelFinish);
}

} // namespace rf
