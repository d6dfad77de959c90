// The minor craft: fills the pools of single and wave craft when the scene starts, then each
// second sends one or two single craft from its spawn points, or now and then a wave of up to
// five formation craft, during which no single craft come.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class EnemyParentController : public Behaviour {
public:
    ObjRef EnemyParentSpawner; // first five children: spawn points; its parent: where waves appear
    TemplateRef Enemy1;        // a single craft
    ObjRef Enemy1Parent;
    TemplateRef Enemy2; // a wave craft in its animated container
    ObjRef Enemy2Parent;

    static constexpr int kPoolSize = 15;
    static constexpr int kSpawnPoints = 5;
    static constexpr int kWaveSlots = 5;
    static constexpr float kWaveGap = 0.3f; // seconds between two craft of a wave

    void OnStart() override;

    void SpawnEnemyMethod();
    void spawnEnemy1();
    Sequence spawnEnemy2(int v);

    bool WaveUnderWay() const { return waveUnderWay_; }

private:
    void ResumeSingles();
    bool waveUnderWay_ = false;
};

} // namespace rf
