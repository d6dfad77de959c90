// The ship's health and hit handling: enemy bullets and walls hurt it unless it is invulnerable,
// dashing or shielded; a special shot that meets the shield's catch window is caught, its launcher
// is told to stop and the shot is thrown back. Also the health pips, the 2 s invulnerability after
// a hit, the hurt feedback and the death sequence. The health itself is StaticVal::playerhealth,
// so that it carries from phase to phase.
#pragma once

#include "platform/platform.hpp"
#include "platform/shots.hpp"

namespace rf {

class CamScript;
class Player_Skill;
class Player_Controller;
class ShipEvents;

class Player_Stats : public Behaviour, public ShotReceiver {
public:
    Ref<CamScript> MainCam; // may be empty
    Ref<Player_Skill> playerSkill;
    Ref<Player_Controller> playerController;
    Ref<ShipEvents> ingameUI; // the HUD
    ObjRef HealthBar;         // its first 10 children are the pips; pip i stands for health point i + 1
    bool Attackable = true;
    bool ParryActivate = false; // the shield's catch window is open
    bool shieldActivate = false;
    ObjRef invulIndicator;
    ObjRef Explosion;
    // Where this scene's catchable shots come from; the first one set counts.
    bool Tutor = false;
    bool Boss1 = false;
    bool Boss2 = false;
    bool Boss3 = false;
    ObjRef BossParryTo; // where a caught shot is thrown to (boss 1: its mouth, set on each catch)
    ObjRef Boss;        // the object that carries the launcher of the catchable shots
    bool deathFlag = false;
    std::string adsGameId; // the advertising service's identifier for this game

    static constexpr float kMaxHealth = 10;
    static constexpr float kInvulnerableTime = 2;

    void OnCreate() override;
    void OnStart() override;
    void OnContactEnter(GameObject* other) override;
    // Pattern bullets meet the ship by the same rule as bullet objects.
    bool OnShotContact(const ShotInfo& shot) override;

    void reEnableAttackable();
    void hurtIndicator();
    void UpdateHealth(std::string tag);
    void HealthUpdateUI(float value);
    Sequence cinematicDeath();

private:
    void CatchSpecialShot(GameObject* shot, bool tutorialScene);
    // What an enemy bullet tagged `tag` does to the ship; true when it is used up. `bullet` is its
    // object (hidden here when used up), or null for a pattern bullet; `name` goes to the trace.
    bool BulletHit(TagId tag, const std::string& name, bool isLaser, GameObject* bullet);
};

} // namespace rf
