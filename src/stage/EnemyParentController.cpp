// The minor craft.
#include "stage/EnemyParentController.hpp"

namespace rf {

// Fills both craft pools, then runs a repeating beat that sends either single craft or a wave. The
// two alternate through the schedule: choosing a wave cancels the beat, and the wave's sequence
// starts it again when it finishes. Pooled objects count as free while inactive, so spawning means
// finding an inactive child, placing it and switching it on.
void EnemyParentController::OnStart() {
    for (int i = 0; i < kPoolSize; ++i) {
        if (Enemy1 && Enemy1Parent) world().Instantiate(Enemy1, Enemy1Parent.get());
        if (Enemy2 && Enemy2Parent) world().Instantiate(Enemy2, Enemy2Parent.get());
    }
    ResumeSingles();
}

void EnemyParentController::ResumeSingles() { ScheduleRepeating("SpawnEnemyMethod", 3.f, 1.f); }

void EnemyParentController::SpawnEnemyMethod() {
    // hidden with its pools (the boss is beaten): nothing more comes down the road
    if (!gameObject()->activeInHierarchy()) return;
    // Draws 0 to 9: only 0, one beat in ten, starts a wave.
    const int draw = GlobalRandom().Range(0, 10);
    if (draw != 0) {
        spawnEnemy1();
        return;
    }
    // Stops the beat before the wave begins; otherwise single craft would keep coming and a second
    // wave could start during this one.
    CancelScheduled("SpawnEnemyMethod");
    StartSequence(spawnEnemy2(GlobalRandom().Range(1, 5)));
}

void EnemyParentController::spawnEnemy1() {
    if (!Enemy1Parent || !EnemyParentSpawner) return;
    // The upper bound is exclusive, so this gives one or two craft.
    const int k = GlobalRandom().Range(1, 3);
    for (int i = 0; i < k; ++i) {
        GameObject* craft = nullptr;
        // The search restarts for each craft; the one just sent is active by now and is passed
        // over.
        for (GameObject* c : Enemy1Parent->children())
            if (!c->activeSelf()) {
                craft = c;
                break;
            }
        if (!craft) continue; // every single craft is out
        const int p = GlobalRandom().Range(0, kSpawnPoints);
        GameObject* point = EnemyParentSpawner->child(p);
        if (!point) continue;
        craft->SetPosition(point->position());
        craft->SetLocalRotation(point->localRotation());
        craft->SetActive(true);
        world().Trace("craft_single", {{"point", p}});
    }
}

Sequence EnemyParentController::spawnEnemy2(int v) {
    waveUnderWay_ = true;
    world().Trace("craft_wave", {{"figure", v}});
    GameObject* origin = EnemyParentSpawner ? EnemyParentSpawner->parent() : nullptr;
    int state = 2; // figures 3 and 4 alternate the states 3 and 2, starting with 3
    for (int slot = 0; slot < kWaveSlots; ++slot) {
        GameObject* box = Enemy2Parent ? Enemy2Parent->child(slot) : nullptr;
        // A container still out is skipped without a wait, so the wave is shorter by one craft.
        if (!box || box->activeSelf()) continue;
        if (origin) box->SetPosition(origin->position());
        // a craft the ship rammed was switched off inside its container: send it whole again
        for (GameObject* c : box->children()) c->SetActive(true);
        box->SetActive(true);
        int figure = v;
        // With all five containers free, figure 3 or 4 gives the states 3, 2, 3, 2, 3; a skipped
        // slot does not advance the alternation.
        if (v >= 3) figure = state = state == 2 ? 3 : 2;
        if (auto* anim = box->Get<Animator>()) anim->SetInteger("State", figure);
        co_await WaitGame(kWaveGap);
    }
    waveUnderWay_ = false;
    // The beat restarts with its full 3 s delay, on top of the gap waited after the last craft.
    ResumeSingles();
}

RF_CLASS(EnemyParentController) {
    c.Field("EnemyParentSpawner", &EnemyParentController::EnemyParentSpawner)
        .Field("Enemy1", &EnemyParentController::Enemy1)
        .Field("Enemy1Parent", &EnemyParentController::Enemy1Parent)
        .Field("Enemy2", &EnemyParentController::Enemy2)
        .Field("Enemy2Parent", &EnemyParentController::Enemy2Parent)
        .Op("SpawnEnemyMethod", &EnemyParentController::SpawnEnemyMethod)
        .Op("spawnEnemy1", &EnemyParentController::spawnEnemy1)
        .Seq("spawnEnemy2", &EnemyParentController::spawnEnemy2);
}

} // namespace rf
