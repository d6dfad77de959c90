// The ship's bullets (and the look and effect requests of the bosses' catchable special shots).
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Player_Controller;

class BulletBehav : public Behaviour {
public:
    Ref<Player_Controller> playerCon;
    bool PlayerBul = false;   // a ship bullet: picks its normal or boosted look when enabled
    bool bulletNormal = true; // flies straight by itself (special shots are moved by others)
    bool ParryAOE = false;    // first child the shot, second child the burst, box collider

    static constexpr float kSpeed = 45;  // units per second along its own forward axis
    static constexpr float kRange = 175; // local z (in the pool) at which it returns to the pool

    void OnCreate() override;
    void OnEnable() override;
    void OnFixedStep() override;
    void OnContactEnter(GameObject* other) override;

    void ResetParryBul();
    void PlayHitParticle();
    void PlayDeflectParticle();
    void PlayBulletShieldParryEnemy();
    void PlayBulletShieldParryEnemySucceed();
    void PlayBulletEnemyParrySucceedParent();
};

} // namespace rf
