// The ship's dash and shield, and the return throw of a caught special shot.
#include "player/Player_Skill.hpp"

#include "platform/sequence_helpers.hpp"
#include "player/BulletBehav.hpp"
#include "player/EditorPathScript.hpp"
#include "player/Player_Controller.hpp"
#include "player/Player_Stats.hpp"
#include "state/StaticVal.hpp"

namespace rf {

namespace {
ShipEvents* HudOf(const Ref<Player_Controller>& con) { return con ? con->UIScript.get() : nullptr; }
} // namespace

void Player_Skill::OnCreate() {
    if (playerController && playerController->PathToFollow) ableToUseSkill = playerController->PathToFollow->Loop;
}

// ---- dash ----

void Player_Skill::UseDash(int start, EditorPathScript* path) {
    if (dashCor) {
        dashCor.Stop();
        dashCor = {};
    }
    dashCor = StartSequence(Dash(start, path));
}

void Player_Skill::EarlyEnable() {
    useSkillFlag = false;
    if (playerStats) playerStats->reEnableAttackable();
    StaticVal::dash = false;
}

void Player_Skill::MoveShipToward(Player_Controller& con, EditorPathScript& path, int waypoint) {
    GameObject* ship = con.gameObject();
    const Vec3 target = path.WaypointPosition(waypoint);
    distance = glm::distance(ship->position(), target);
    ship->SetPosition(MoveTowards(ship->position(), target, DeltaTime() * kDashSpeed));
}

void Player_Skill::DashStep(Player_Controller& con, EditorPathScript& path) {
    const int count = path.Count();
    if (path.Loop) {
        if (goRight) {
            con.currentWaypointID = con.rightWaypointID;
            MoveShipToward(con, path, con.rightWaypointID);
            if (distance <= reachDistance) {
                con.rightWaypointID += 1;
                con.leftWaypointID = con.rightWaypointID - 1;
            }
            if (con.rightWaypointID >= count) {
                con.rightWaypointID = 0;
                con.leftWaypointID = count - 1;
            }
        } else {
            con.currentWaypointID = con.leftWaypointID;
            MoveShipToward(con, path, con.leftWaypointID);
            if (distance <= reachDistance) {
                con.leftWaypointID -= 1;
                con.rightWaypointID = con.leftWaypointID >= count - 1 ? 0 : con.leftWaypointID + 1;
            }
            if (con.leftWaypointID < 0) {
                con.leftWaypointID = count - 1;
                con.rightWaypointID = 0;
            }
        }
        return;
    }
    // open ring: at either end the ship stands still for the rest of the dash
    if (goRight) {
        if (con.rightWaypointID < count) {
            MoveShipToward(con, path, con.rightWaypointID);
            if (distance <= reachDistance) {
                con.rightWaypointID += 1;
                con.leftWaypointID = con.rightWaypointID - 1;
            }
        }
    } else if (con.leftWaypointID >= 0) {
        MoveShipToward(con, path, con.leftWaypointID);
        if (distance <= reachDistance) {
            con.leftWaypointID -= 1;
            con.rightWaypointID = con.leftWaypointID + 1;
        }
    }
}

Sequence Player_Skill::Dash(int start, Ref<EditorPathScript> path) {
    (void)start; // the dash works on the controller's own waypoint ids
    // A dash cut short (stopped, or its ship switched off) must not leave the global flag up: no
    // dash would start again for the rest of the run.
    struct FlagGuard {
        bool done = false;
        ~FlagGuard() {
            if (!done) StaticVal::dash = false;
        }
    } guard;

    StaticVal::dash = true;
    if (inputVal != 0 && dashParticle) dashParticle->Play();
    if (playerStats) playerStats->Attackable = false;
    useSkillFlag = true;

    if (inputVal > 0) {
        if (playerController) playerController->ControlLastVal = 0.5f;
        goRight = true;
    } else if (inputVal < 0) {
        if (playerController) playerController->ControlLastVal = -0.5f;
        goRight = false;
    } else {
        EarlyEnable();
        guard.done = true;
        world().Trace("dash", {{"direction", 0}, {"early", true}});
        co_return;
    }
    {
        const Vec3 p = gameObject()->position();
        world().Trace("dash", {{"direction", goRight ? 1 : -1}, {"x", p.x}, {"y", p.y}});
    }

    co_await Tween(kDashTime, GameClock(), Pass::EndOfFrame, [this, path](TweenStep) {
        Player_Controller* con = playerController.get();
        EditorPathScript* ring = path.get();
        if (con && ring) {
            DashStep(*con, *ring);
            con->currentWaypointID = goRight ? con->rightWaypointID : con->leftWaypointID;
        }
    });

    useSkillFlag = false;
    if (playerStats) playerStats->reEnableAttackable();
    if (dashParticle) dashParticle->Stop();
    StaticVal::dash = false;
    guard.done = true;
    const Vec3 p = gameObject()->position();
    world().Trace("dash_end", {{"x", p.x}, {"y", p.y}});
}

// ---- shield ----

void Player_Skill::SetShieldLook(bool on) {
    GameObject* fx = ShieldEffect.get();
    if (!fx) return;
    fx->SetActive(on);
    if (auto* anim = fx->Get<Animator>()) anim->SetBool("shieldActivate", on);
}

Sequence Player_Skill::ShieldParry() {
    if (ShipEvents* hud = HudOf(playerController)) hud->initialIndicatorAppearRepeat("shield");
    if (Player_Stats* st = playerStats.get()) {
        st->shieldActivate = true;
        st->ParryActivate = true;
        st->Attackable = false;
    }
    SetShieldLook(true);
    world().Trace("shield", {{"state", "up"}});
    co_await WaitGame(kCatchWindow);

    if (playerStats) playerStats->ParryActivate = false; // the catch window closes
    if (ShieldEffect) ShieldEffect->SetActive(true);
    world().Trace("shield", {{"state", "window_closed"}});
    co_await WaitGame(1.0);

    if (ShipEvents* hud = HudOf(playerController)) StartSequence(hud->indicatorAppear("shield", 3, 0.2f));
    co_await WaitGame(0.8);

    if (ShieldEffect)
        if (auto* anim = ShieldEffect->Get<Animator>()) anim->SetBool("shieldActivate", false);
    if (Player_Stats* st = playerStats.get()) {
        st->shieldActivate = false;
        st->reEnableAttackable();
    }
    world().Trace("shield", {{"state", "down"}});
}

void Player_Skill::ForceResetShield() {
    CancelShieldCooldown();
    if (Player_Stats* st = playerStats.get()) {
        st->ParryActivate = false;
        st->shieldActivate = false;
    }
    SetShieldLook(false);
    if (playerStats) playerStats->reEnableAttackable();
    world().Trace("shield", {{"state", "reset"}});
}

// ---- cooldowns ----

// The cooldowns run on the controller, as the shield does, so that stopCor (which ends this
// behaviour's own sequences) never leaves a button closed for good.
void Player_Skill::StartDashCooldown(Player_Controller& con) {
    if (ShipEvents* hud = con.UIScript.get()) hud->CooldownBegan(ShipEvents::Cooldown::Dash);
    con.StartSequence(Cooldown(&con, ShipEvents::Cooldown::Dash));
}

// A shield cooldown already running goes on: both lower the fill and both open the button at
// their end; a cancel stops only the last one started.
void Player_Skill::StartShieldCooldown(Player_Controller& con) {
    if (ShipEvents* hud = con.UIScript.get()) hud->CooldownBegan(ShipEvents::Cooldown::Shield);
    corCDVar = con.StartSequence(Cooldown(&con, ShipEvents::Cooldown::Shield));
}

// The length is read when the cooldown starts; one of 0 or less opens the button at once.
Sequence Player_Skill::Cooldown(Ref<Player_Controller> con, ShipEvents::Cooldown which) {
    const bool dash = which == ShipEvents::Cooldown::Dash;
    const float length = dash ? DashCooldownTimer : ShieldCooldownTimer;
    // the overlay drains by the frame's share of the cooldown
    co_await Tween(length, GameClock(), Pass::EndOfFrame, [con, which, length](TweenStep s) {
        if (ShipEvents* hud = HudOf(con)) hud->CooldownStep(which, s.dt / length);
    });
    if (ShipEvents* hud = HudOf(con)) hud->CooldownEnded(which);
    if (!con) co_return;
    if (dash) con->ReEnableDash();
    else con->FinalReEnableDashShieldParry();
}

void Player_Skill::CancelShieldCooldown() {
    corCDVar.Stop();
    if (ShipEvents* hud = HudOf(playerController)) hud->CooldownEnded(ShipEvents::Cooldown::Shield);
    if (playerController) playerController->FinalReEnableDashShieldParry();
}

// ---- return throw ----

Sequence Player_Skill::ParryThrowObj(ObjRef shot, ObjRef target) {
    if (!shot) co_return;
    shot->SetTag("PlayerBulletSuccessParry");
    if (auto* bb = shot->Get<BulletBehav>(); bb && bb->ParryAOE) bb->ResetParryBul();
    world().Trace("parry_throw", {{"shot", shot->name()}, {"target", target ? target->name() : std::string()}});

    co_await Tween(kThrowTime, GameClock(), Pass::EndOfFrame, [shot, target](TweenStep s) {
        // eases in: each step covers a growing share of what is left, landing on the target at the end
        if (shot && target) shot->SetPosition(Lerp(shot->position(), target->position(), s.progress));
    });

    ForceResetShield();
    if (shot) {
        MeshRenderer* look = shot->Get<MeshRenderer>();
        if (!look) look = shot->GetInChildren<MeshRenderer>(true);
        if (look) look->SetEnabled(false);
    }
    world().Trace("parry_throw_end");
    co_await WaitGame(0.5);

    if (shot && target) shot->SetPosition(target->position() + Vec3(0, 0, -5));
}

void Player_Skill::stopCor() {
    const bool dashing = dashCor.Running();
    StopAllSequences();
    if (dashing) {
        // a dash cut off here ends as if it had finished: steering and hits come back
        if (dashParticle) dashParticle->Stop();
        EarlyEnable();
    }
}

RF_CLASS(Player_Skill) {
    c.Field("playerController", &Player_Skill::playerController)
        .Field("playerStats", &Player_Skill::playerStats)
        .Field("ableToUseSkill", &Player_Skill::ableToUseSkill)
        .Field("useSkillFlag", &Player_Skill::useSkillFlag)
        .Field("reachDistance", &Player_Skill::reachDistance)
        .Field("dashParticle", &Player_Skill::dashParticle)
        .Field("ShieldEffect", &Player_Skill::ShieldEffect)
        .Field("ShieldCooldownTimer", &Player_Skill::ShieldCooldownTimer)
        .Field("DashCooldownTimer", &Player_Skill::DashCooldownTimer)
        .Op("EarlyEnable", &Player_Skill::EarlyEnable)
        .Op("ForceResetShield", &Player_Skill::ForceResetShield)
        .Op("stopCor", &Player_Skill::stopCor)
        .Seq("ShieldParry", &Player_Skill::ShieldParry);
}

} // namespace rf
