// A stand-in boss for phase scenes whose real boss is not in the game yet: it floats at the end
// of the road, takes the ship's bullets, and ends the phase the way every boss does when its
// health runs out (or at a set moment, for automated runs).
#pragma once

#include "platform/platform.hpp"
#include "state/StageUI.hpp"

namespace rf {

class _GameManager;
class Player_Controller;

class StandInBoss : public Behaviour {
public:
    float health = 60;      // points; each ship bullet takes one
    float dieAfter = -1;    // seconds after the start at which it gives up; below 0: never
    float swayWidth = 2.5f; // units of side-to-side drift
    float swaySpeed = 0.6f; // turns a second
    Ref<_GameManager> gamemanager;
    Ref<Player_Controller> player;
    Ref<StageUI> hud;
    Ref<Image> healthBar; // fill 1 full, 0 empty
    std::string label;    // what this stand-in is standing in for (shown in the trace)

    void OnStart() override;
    void OnUpdate() override;
    void OnContactEnter(GameObject* other) override;
    void Die();
    void EnableTunnelForTransition();
    void LevelFinish();

private:
    float maxHealth_ = 1;
    bool dead_ = false;
    Vec3 home_{0};
    float t_ = 0;
};

} // namespace rf
