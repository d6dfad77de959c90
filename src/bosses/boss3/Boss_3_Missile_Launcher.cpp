// Boss 3's missile rack.
#include "bosses/boss3/Boss_3_Missile_Launcher.hpp"

#include "bosses/boss3/Bull_Missile.hpp"
#include "state/_GameManager.hpp"

#include <algorithm>

namespace rf {

// A repeating schedule or a clip event calls LaunchMissile, which takes an inactive child of the
// pool, places it, hands it the target, activates it and notes it in flights_. OnUpdate ages these
// flights and switches a missile off once it is too old or has passed the ship. Inactive means
// free, so whatever else switches a missile off also returns it to the pool, and the list follows
// activeSelf for that reason.
void Boss_3_Missile_Launcher::OnStart() {
    if (!target)
        if (GameObject* ship = world().FindWithTag("Player")) target = ship;
    if (period <= 0) return;
    // With a delayTime of 3 and a firstDelay of 4 the first missile leaves 7 s after the start.
    const float opening = gamemanager ? float(gamemanager->delayTime) : 0.f;
    ScheduleRepeating("LaunchMissile", opening + firstDelay, period);
}

void Boss_3_Missile_Launcher::OnDisable() { CancelAllScheduled(); }

void Boss_3_Missile_Launcher::LaunchMissile() {
    GameObject* pool = missileParent.get();
    // a hidden rack (the boss is dead) sends nothing
    if (!pool || !pool->activeInHierarchy() || launchPoints.empty()) return;
    GameObject* missile = nullptr;
    for (GameObject* c : pool->children())
        if (!c->activeSelf()) {
            missile = c;
            break;
        }
    // With the whole pool in flight the launch is dropped, and the turn of the launch points does
    // not advance.
    if (!missile) return;
    // The list may have become shorter since the last launch, so the index is brought back into
    // range before use.
    nextPoint_ %= int(launchPoints.size());
    GameObject* point = launchPoints[size_t(nextPoint_)].get();
    nextPoint_ = (nextPoint_ + 1) % int(launchPoints.size());
    // The turn has already moved on, so an empty point costs one launch and does not block the
    // following ones.
    if (!point) return;
    missile->SetPosition(point->position());
    missile->SetRotation(point->rotation());
    // Place and target are set while the missile is still inactive, so it never flies with those
    // of its previous launch.
    if (auto* m = missile->Get<Bull_Missile>()) m->target = target;
    missile->SetActive(true);
    // taken by the ship earlier this frame: its old flight is over
    std::erase_if(flights_, [missile](const Flight& f) { return f.missile.get() == missile; });
    flights_.push_back({missile, 0.f});
    ++launched;
    world().Trace("boss_missile", {{"x", point->position().x}, {"y", point->position().y}});
}

void Boss_3_Missile_Launcher::OnUpdate() {
    const float dt = DeltaTime();
    // With the ship at z = 0 and a passMargin of 3, a missile below z = -3 has missed. Without a
    // target the limit is so low that in practice only lifetime ends a flight.
    const float behind = target ? target->position().z - passMargin : -1e9f;
    for (Flight& f : flights_) {
        GameObject* m = f.missile.get();
        if (!m || !m->activeSelf()) continue; // it hit something, which took it
        f.age += dt;
        if (f.age >= lifetime || m->position().z < behind) m->SetActive(false);
    }
    // Finished flights are removed after the loop, because erasing inside it would invalidate the
    // iteration.
    std::erase_if(flights_, [](const Flight& f) { return !f.missile || !f.missile->activeSelf(); });
}

RF_CLASS(Boss_3_Missile_Launcher) {
    c.Field("gamemanager", &Boss_3_Missile_Launcher::gamemanager)
        .Field("missileParent", &Boss_3_Missile_Launcher::missileParent)
        .Field("launchPoints", &Boss_3_Missile_Launcher::launchPoints)
        .Field("firstDelay", &Boss_3_Missile_Launcher::firstDelay)
        .Field("period", &Boss_3_Missile_Launcher::period)
        .Field("lifetime", &Boss_3_Missile_Launcher::lifetime)
        .Field("passMargin", &Boss_3_Missile_Launcher::passMargin)
        .Field("target", &Boss_3_Missile_Launcher::target)
        .Op("LaunchMissile", &Boss_3_Missile_Launcher::LaunchMissile);
}

} // namespace rf
