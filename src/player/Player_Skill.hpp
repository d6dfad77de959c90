// The ship's two skills: the dash ("HyperDash"), a 0.1 s burst along the waypoint ring during which
// the ship cannot be hurt, and the shield ("Hypershield"), raised for 2 s, whose first 0.2 s catch a
// boss's special shot; a caught shot is thrown back at the boss (the return throw). Also when
// each can be used again: their cooldowns, which the HUD only shows.
#pragma once

#include "platform/platform.hpp"
#include "player/ShipEvents.hpp"

namespace rf {

class EditorPathScript;
class Player_Controller;
class Player_Stats;

class Player_Skill : public Behaviour {
public:
    Ref<Player_Controller> playerController;
    Ref<Player_Stats> playerStats;
    bool ableToUseSkill = false; // a dash may start; kept up to date by the controller
    bool useSkillFlag = false;   // a dash is moving the ship
    bool goRight = false;        // direction of the running dash: toward higher waypoint indices
    float inputVal = 0;          // raw steering value at the last frame with input
    SeqHandle dashCor;
    float distance = 0; // to the waypoint the dash heads for, before each step
    float reachDistance = 0.5f;
    Ref<ParticleSystem> dashParticle;
    ObjRef ShieldEffect;           // its animation controller has the bool "shieldActivate"
    float ShieldCooldownTimer = 0; // seconds from raising the shield until it can be raised again
    float DashCooldownTimer = 0;   // seconds from a dash until the next one may start
    SeqHandle corCDVar;            // the shield cooldown started last

    static constexpr float kDashTime = 0.1f; // seconds of game time
    static constexpr float kDashSpeed = 10;  // units per second along the ring
    static constexpr float kCatchWindow = 0.2f;
    static constexpr float kThrowTime = 1;

    void OnCreate() override;

    void UseDash(int start, EditorPathScript* path);
    Sequence Dash(int start, Ref<EditorPathScript> path);
    void EarlyEnable();
    Sequence ShieldParry();
    void ForceResetShield();
    Sequence ParryThrowObj(ObjRef shot, ObjRef target);
    void stopCor();

    // Cooldowns: the controller's dash or shield button stays closed until they run out.
    void StartDashCooldown(Player_Controller& con);
    void StartShieldCooldown(Player_Controller& con);
    // The shield is ready again at once (the end of a return throw).
    void CancelShieldCooldown();
    Sequence Cooldown(Ref<Player_Controller> con, ShipEvents::Cooldown which);

private:
    void DashStep(Player_Controller& con, EditorPathScript& path);
    void MoveShipToward(Player_Controller& con, EditorPathScript& path, int waypoint);
    void SetShieldLook(bool on);
};

} // namespace rf
