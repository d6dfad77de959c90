// Boss 2's phase-3 death events.
#include "bosses/boss2/Boss_2_Phase_3_Anime_Trigger.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"

namespace rf {

// Turns numbered events into timed explosions: EnableExplosion shows one, plays its sound and
// starts a sequence that hides it again. Number 2 also hides Mesh, and OnUpdate polls that hidden
// state to start driving the parent forward.
void Boss_2_Phase_3_Anime_Trigger::Sound(int clip) {
    GameObject* parent = gameObject()->parent();
    if (auto* audio = parent ? parent->Get<Boss1_Audio>() : nullptr) audio->PlayOnce(clip);
}

void Boss_2_Phase_3_Anime_Trigger::EnableExplosion(int val) {
    // This check also covers HideExplosion, which later indexes with the same val and has no check
    // of its own.
    if (val < 0 || val >= int(explosion.size())) return;
    if (audioboss) audioboss->PlayOnce(3);
    if (explosion[size_t(val)]) explosion[size_t(val)]->SetActive(true);
    Sound(3);
    if (val == 2) {
        Sound(4);
        if (Mesh) Mesh->SetActive(false);
    }
    StartSequence(HideExplosion(val));
}

Sequence Boss_2_Phase_3_Anime_Trigger::HideExplosion(int val) {
    co_await WaitGame(kExplosionTime);
    if (explosion[size_t(val)]) explosion[size_t(val)]->SetActive(false);
}

void Boss_2_Phase_3_Anime_Trigger::OnUpdate() {
    GameObject* parent = gameObject()->parent();
    // Without a Mesh there is no signal that the body is gone, so the parent never drives.
    if (!Mesh || Mesh->activeInHierarchy() || !parent) return;
    // At 30 units per second a frame of 0.02 s moves the parent 0.6 units.
    parent->Translate(parent->forward() * kDriveSpeed * DeltaTime(), Space::World);
}

RF_CLASS(Boss_2_Phase_3_Anime_Trigger) {
    c.Field("audioboss", &Boss_2_Phase_3_Anime_Trigger::audioboss)
        .Field("explosion", &Boss_2_Phase_3_Anime_Trigger::explosion)
        .Field("Mesh", &Boss_2_Phase_3_Anime_Trigger::Mesh)
        .Op("EnableExplosion", &Boss_2_Phase_3_Anime_Trigger::EnableExplosion);
}

} // namespace rf
