// The ship's health and hit handling.
#include "player/Player_Stats.hpp"

#include "player/CamScript.hpp"
#include "player/ParryLauncher.hpp"
#include "player/Player_Audio.hpp"
#include "player/Player_Controller.hpp"
#include "player/Player_Skill.hpp"
#include "player/ShipEvents.hpp"
#include "player/ShipHazard.hpp"
#include "state/Stage.hpp"
#include "state/StaticVal.hpp"

namespace rf {

namespace {
// Turns contacts and shots into damage, blocked bullets or catches, and runs the ship's death.
// OnContactEnter and OnShotContact both go through BulletHit, which hurts the ship only while
// Attackable is set and both shield flags are down, and then clears Attackable for a while. Health
// lives in StaticVal; the first time it runs out, UpdateHealth starts cinematicDeath. Player_Skill
// sets the same three flags for the dash and the shield, and takes a caught shot back for the
// return throw.
const TagId kBossBullet = InternTag("Bullet_Boss_1");
const TagId kSpecial = InternTag("Bullet_Boss_Special_1");
const TagId kWall = InternTag("Wall_Boss3");

float DamageOf(const std::string& tag) {
    if (tag == "Wall_Boss3") return 100;
    if (tag == "Bullet_Boss_Special_1") return 3;
    // Any tag not named above costs 1.
    return 1;
}

// The launcher of this scene's catchable shots on `boss`: the behaviour of the boss's own
// launcher class, or else any behaviour there that follows the launcher protocol.
Behaviour* FindLauncher(GameObject* boss, std::string_view className) {
    if (!boss) return nullptr;
    if (Behaviour* b = boss->GetByClass(className)) return b;
    for (auto& c : boss->components())
        if (dynamic_cast<ParryLauncher*>(c.get())) return c.get();
    return nullptr;
}

// The launcher must not be null. The call by name serves a behaviour that was found by its class
// name but does not implement ParryLauncher.
void StopLaunchOf(Behaviour* launcher) {
    if (auto* l = dynamic_cast<ParryLauncher*>(launcher)) l->StopLaunch();
    else launcher->Call("StopLaunch");
}
} // namespace

void Player_Stats::OnCreate() { Ads().Initialize(adsGameId); }

void Player_Stats::OnStart() {
    // Draws whatever health StaticVal holds, which need not be full at the start of a scene.
    HealthUpdateUI(StaticVal::playerhealth);
    const StageEntry& stage = CurrentStage();
    // Only these two stages look their boss up by name; elsewhere, or when the search fails, the
    // configured Boss stays.
    const char* bossName = stage.Is(kBoss1, 1) ? "BossPhase2" : stage.Is(kBoss1, 2) ? "BossPhase3" : nullptr;
    if (bossName) {
        if (GameObject* b = world().Find(bossName)) Boss = b;
        else LogOnce(std::string("Player_Stats: no object named ") + bossName + " in " + stage.name);
    }
}

void Player_Stats::OnContactEnter(GameObject* other) {
    // The wreck takes no more hits (nor catches): behind the lose panel the game still creeps on
    // at time scale 0.001, and bullets would drive the health far below 0.
    if (deathFlag) return;
    const bool tutorial = CurrentStage().IsTutorial();
    // the tutorial handles the ship's failures itself: there a contact can only be a catch
    if (!tutorial) {
        BulletHit(other->tagId(), other->name(), IsLaserHazard(other), other);
        // Bypasses BulletHit, so neither the shield nor the invulnerable time helps against a
        // wall.
        if (other->CompareTag(kWall)) UpdateHealth("Wall_Boss3");
    }
    // While ParryActivate is up, BulletHit leaves a special shot alone, so the same contact cannot
    // both hurt the ship and be caught.
    if (other->CompareTag(kSpecial) && ParryActivate) CatchSpecialShot(other, tutorial);
}

bool Player_Stats::OnShotContact(const ShotInfo& shot) {
    if (deathFlag || CurrentStage().IsTutorial()) return false;
    const std::string name = shot.pool ? shot.pool->gameObject()->name() : std::string();
    // There is no object to switch off here, so the result tells the caller whether the shot is
    // spent.
    return BulletHit(shot.tag, name, false, nullptr);
}

bool Player_Stats::BulletHit(TagId tag, const std::string& name, bool isLaser, GameObject* bullet) {
    bool usedUp = false;
    auto useUp = [&] {
        usedUp = true;
        if (bullet) bullet->SetActive(false);
    };
    // The shield flags are tested beside Attackable because the timer of an earlier hit can set
    // Attackable again while the shield is still up.
    if ((tag == kBossBullet || tag == kSpecial) && Attackable && !ParryActivate && !shieldActivate) {
        const std::string tagName = TagName(tag);
        // A laser stays active after a hit and can hurt again once the invulnerable time is over.
        if (!isLaser) useUp();
        // Of two bullets arriving together only the first costs health; the second finds
        // Attackable down and is blocked below.
        Attackable = false;
        UpdateHealth(tagName);
        if (invulIndicator) invulIndicator->SetActive(true);
        Schedule("reEnableAttackable", kInvulnerableTime);
    }
    // usedUp keeps the bullet that has just done damage, and so cleared Attackable, from being
    // counted as blocked too. Special shots are not blocked here.
    if (tag == kBossBullet && !Attackable && !isLaser && !usedUp && (!bullet || bullet->activeSelf())) {
        // bullets that meet the invulnerable, dashing or shielded ship vanish
        useUp();
        world().Trace("player_blocked", {{"tag", TagName(tag)}, {"name", name}});
    }
    return usedUp;
}

void Player_Stats::CatchSpecialShot(GameObject* shot, bool tutorialScene) {
    // tell the launcher to stop flying the shot, then throw it back
    Behaviour* launcher = nullptr;
    if (Tutor) {
        // the practice boss's thrower is stopped by ending its sequences
        if ((launcher = FindLauncher(Boss.get(), "ParryShootTutor"))) {
            if (launcher->className() == "ParryShootTutor") launcher->StopAllSequences();
            else StopLaunchOf(launcher);
        }
    } else if (Boss1) {
        // the shot goes back to the mouth that threw it
        if ((launcher = FindLauncher(Boss.get(), "Boss1_Throw_Behav"))) {
            if (auto* l = dynamic_cast<ParryLauncher*>(launcher))
                if (GameObject* origin = l->LaunchOrigin()) BossParryTo = origin;
            StopLaunchOf(launcher);
        }
    } else if (Boss2) {
        if ((launcher = FindLauncher(Boss.get(), "Boss_2_ParryableShot"))) StopLaunchOf(launcher);
    } else if (Boss3 && !tutorialScene) {
        if ((launcher = FindLauncher(Boss.get(), "Boss_3_Parry_Shoot"))) StopLaunchOf(launcher);
    }
    if (!launcher) LogOnce("Player_Stats: caught a special shot but found no launcher on Boss to stop");
    world().Trace("parry", {{"caught", shot->name()},
                            {"launcher", launcher ? launcher->className() : std::string()},
                            {"to", BossParryTo ? BossParryTo->name() : std::string()}});
    // The throw goes ahead even if no launcher was found. With a null target the shot does not
    // move, but the sequence still resets the shield.
    if (playerSkill) StartSequence(playerSkill->ParryThrowObj(shot, BossParryTo));
}

void Player_Stats::UpdateHealth(std::string tag) {
    hurtIndicator();
    const float damage = DamageOf(tag);
    StaticVal::playerhealth -= damage;
    world().Trace("player_hit", {{"tag", tag}, {"damage", damage}, {"health", StaticVal::playerhealth}});
    // The small margin counts a rounding remainder as dead, and deathFlag keeps further damage
    // from starting the sequence twice.
    if (StaticVal::playerhealth <= 0.001f && !deathFlag) {
        StartSequence(cinematicDeath());
        deathFlag = true;
    }
    HealthUpdateUI(StaticVal::playerhealth);
}

void Player_Stats::HealthUpdateUI(float value) {
    // A value above the maximum leaves the bar as it was.
    if (value > kMaxHealth) return;
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    for (int i = 0; i < 10 && i < bar->childCount(); ++i) bar->child(i)->SetActive(false);
    // Lights the cells whose index is below the value: 2.5 lights cells 0, 1 and 2, and 0 or less
    // lights none.
    for (int i = 0; i < bar->childCount() && float(i) < value; ++i) bar->child(i)->SetActive(true);
}

void Player_Stats::hurtIndicator() {
    if (!CurrentStage().IsTutorial() && ingameUI) StartSequence(ingameUI->initialIndicatorAppearOnce("hit", 1.5f));
    // A stored 0 means vibration is on; any other value turns it off.
    if (GlobalPrefs().GetInt("vibrate") == 0) {
        Device().Vibrate();
        world().Trace("vibrate");
    }
    if (MainCam) MainCam->UseCamShake();
    if (auto* audio = gameObject()->Get<Player_Audio>()) audio->PlayOnceSFX(3);
    if (playerController && playerController->playerAnim) playerController->playerAnim->SetTrigger("hurt");
}

// Called by the hit timer and at the end of a dash or shield, without counting who asked, so the
// earliest call makes the ship attackable again. A raised shield still protects through its own
// flags.
void Player_Stats::reEnableAttackable() {
    if (invulIndicator) invulIndicator->SetActive(false);
    Attackable = true;
}

Sequence Player_Stats::cinematicDeath() {
    world().Trace("player_dead");
    if (Player_Controller* con = playerController.get()) {
        con->controllable = false;
        con->DisableMovementAndShot();
        if (Explosion) Explosion->SetActive(true);
        // Hides only the first child, so the ship object itself stays active.
        if (GameObject* model = con->gameObject()->child(0)) model->SetActive(false);
        if (con->playeraudiomanager) con->playeraudiomanager->PlayOnce(4);
    } else if (Explosion) {
        Explosion->SetActive(true);
    }
    co_await WaitGame(1.0);

    const bool advert = Ads().IsReady();
    if (advert) Ads().Show();
    world().Trace("advert", {{"ready", advert}});
    if (Explosion) Explosion->SetActive(false);
    co_await WaitGame(1.0);

    // Resets the shared values before the end panel opens, so the health traced below is the one
    // after the reset.
    StaticVal::resetStaticVal();
    if (ingameUI) ingameUI->LevelEnd();
    // Has to follow the waits: they run on game time, and at this scale one second would last
    // about 1000 real seconds.
    world().SetTimeScale(0.001f);
    world().Trace("player_death_end", {{"health", StaticVal::playerhealth}});
}

// BulletHit schedules reEnableAttackable by this name, so change both together.
RF_CLASS(Player_Stats) {
    c.Field("MainCam", &Player_Stats::MainCam)
        .Field("playerSkill", &Player_Stats::playerSkill)
        .Field("playerController", &Player_Stats::playerController)
        .Field("ingameUI", &Player_Stats::ingameUI)
        .Field("HealthBar", &Player_Stats::HealthBar)
        .Field("Attackable", &Player_Stats::Attackable)
        .Field("invulIndicator", &Player_Stats::invulIndicator)
        .Field("Explosion", &Player_Stats::Explosion)
        .Field("Tutor", &Player_Stats::Tutor)
        .Field("Boss1", &Player_Stats::Boss1)
        .Field("Boss2", &Player_Stats::Boss2)
        .Field("Boss3", &Player_Stats::Boss3)
        .Field("BossParryTo", &Player_Stats::BossParryTo)
        .Field("Boss", &Player_Stats::Boss)
        .Field("adsGameId", &Player_Stats::adsGameId)
        .Op("reEnableAttackable", &Player_Stats::reEnableAttackable)
        .Op("hurtIndicator", &Player_Stats::hurtIndicator)
        .Op("UpdateHealth", &Player_Stats::UpdateHealth)
        .Op("HealthUpdateUI", &Player_Stats::HealthUpdateUI)
        .Seq("cinematicDeath", &Player_Stats::cinematicDeath);
}

} // namespace rf
