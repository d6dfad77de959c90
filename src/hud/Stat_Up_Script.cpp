// The stat-up choice and the charge buttons.
#include "hud/Stat_Up_Script.hpp"

#include "hud/Ingame_UI.hpp"
#include "platform/input.hpp"
#include "platform/sequence_helpers.hpp"
#include "player/Player_Audio.hpp"
#include "player/Player_Controller.hpp"
#include "player/Player_Stats.hpp"
#include "state/StaticVal.hpp"
#include "state/_GameManager.hpp"

#include <cstdio>

namespace rf {
namespace {

// Depth first, inactive objects included.
GameObject* FindDescendant(GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    for (GameObject* c : root->children()) {
        if (c->name() == name) return c;
        if (GameObject* d = FindDescendant(c, name)) return d;
    }
    return nullptr;
}

void SetSprite(Image* img, const std::vector<SpriteRef>& sprites, size_t i) {
    if (img && i < sprites.size()) img->sprite = sprites[i];
}

// The option's frame: the image two levels above its label.
Image* FrameOf(const Ref<Text>& label) {
    GameObject* o = label ? label->gameObject() : nullptr;
    GameObject* frame = (o && o->parent()) ? o->parent()->parent() : nullptr;
    return frame ? frame->Get<Image>() : nullptr;
}

} // namespace

std::string Stat_Up_Script::FormatNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", double(v));
    return buf;
}

void Stat_Up_Script::OnEnable() {
    // Lookups by name find active objects only; a second enable keeps what the first one found.
    if (GameObject* canvas = world().Find("Canvas"))
        if (auto* ui = canvas->Get<Ingame_UI>()) ingameUI = ui;
    if (GameObject* cd = world().Find("ButAttackCD"))
        if (auto* img = cd->Get<Image>()) ButAttackCD = img;
    if (ButAttackCD) ButAttackCD->gameObject()->SetActive(false);

    if (healthText) healthText->text = "Heal by " + std::to_string(healthAmount * 10) + "% maximum HP";
    if (attackText) attackText->text = "Increase attack by " + FormatNumber(attackAmount * 100) + "% for 10 seconds";

    GameObject* controls = nullptr;
    if (ingameUI) controls = FindDescendant(ingameUI->gameObject()->child(0), "ControlUI");
    if (StaticVal::healthStatUp > 0) {
        if (GameObject* b = FindDescendant(controls, "ButHealth"))
            if (auto* img = b->Get<Image>()) butHealth = img;
        if (butHealth) {
            butHealth->gameObject()->SetActive(true);
            SetSprite(butHealth, butHealthSprite, StaticVal::healthStatUp > 1 ? 1 : 0);
        }
    }
    if (StaticVal::attackStatUp > 0) {
        if (GameObject* b = FindDescendant(controls, "ButAttack"))
            if (auto* img = b->Get<Image>()) butAttack = img;
        if (butAttack) {
            butAttack->gameObject()->SetActive(true);
            SetSprite(butAttack, butAttackSprite, StaticVal::attackStatUp > 1 ? 1 : 0);
        }
    }

    FindSceneObjects();
}

// At scene start the objects after this one in scene order are not active yet when the enable
// hook runs; the first-frame hook, which comes once the whole scene is up, finds those.
void Stat_Up_Script::OnStart() { FindSceneObjects(); }

void Stat_Up_Script::FindSceneObjects() {
    for (auto [ref, name] : {std::pair{&vfxHealth, "VFX_HealthBoost"}, std::pair{&vfxAttack, "VFX_AttackBoost"},
                             std::pair{&DronePlayer, "DronePowerUp"}}) {
        if (GameObject* o = world().Find(name)) {
            *ref = o;
            o->SetActive(false);
        }
    }
    if (GameObject* p = world().FindWithTag("Player"))
        if (auto* a = p->Get<Player_Audio>()) playerAud = a;
}

// ---- the choice ----

void Stat_Up_Script::StartTimer() {
    if (DronePlayer) DronePlayer->SetActive(true);
    ScheduleRepeating("TimerInvoke", 1.f, 1.f);
    world().Trace("statup_countdown", {{"timer", timer}});
}

// Shows 19, 18, ..., 0; the call that finds 0 continues the game (21 s after the panel opened).
void Stat_Up_Script::TimerInvoke() {
    if (timer > 0) {
        --timer;
        if (timerText) timerText->text = std::to_string(timer);
        return;
    }
    if (timerText) timerText->text = "0";
    CancelAllScheduled();
    ContinueGame();
}

void Stat_Up_Script::AddHealth() {
    selectedStat = "health";
    SetSprite(FrameOf(healthText), choseHealth, 1);
    SetSprite(FrameOf(attackText), choseAttack, 0);
}

void Stat_Up_Script::AddAttack() {
    selectedStat = "attack";
    SetSprite(FrameOf(healthText), choseHealth, 0);
    SetSprite(FrameOf(attackText), choseAttack, 1);
}

void Stat_Up_Script::ContinueGame() {
    // A click landing in the same frame as the countdown's end must not grant a second charge.
    if (continuing_) return;
    continuing_ = true;
    // The choice closes as it is made; the drone stays to play it, and the hand-over keeps its
    // timing (DelayContinue, 3 s from now).
    if (GameObject* choice = gameObject()->child(0)) choice->SetActive(false);
    Animator* drone = DronePlayer ? DronePlayer->Get<Animator>() : nullptr;
    if (selectedStat == "health") {
        if (StaticVal::healthStatUp < 2) ++StaticVal::healthStatUp;
        if (drone) drone->SetInteger("powerChose", 1);
    } else if (selectedStat == "attack") {
        if (StaticVal::attackStatUp < 2) ++StaticVal::attackStatUp;
        if (drone) drone->SetInteger("powerChose", 2);
    }
    // A boost still running at the end of the phase is dropped, its look with it.
    StaticVal::cpd = 0;
    StaticVal::attackStatUpActive = false;
    CancelScheduled("TimerInvoke");
    Schedule("DelayContinue", 3.f);
    world().Trace(
        "statup_chosen",
        {{"stat", selectedStat}, {"healthStatUp", StaticVal::healthStatUp}, {"attackStatUp", StaticVal::attackStatUp}});
}

void Stat_Up_Script::DelayContinue() {
    if (GameObject* gm = world().Find("GameManager"))
        if (auto* flow = gm->Get<_GameManager>()) flow->ActivateSceneStatUp();
    gameObject()->SetActive(false);
}

// ---- spending charges during play ----

// Keyboard and controller players spend their charges with the buttons "UseHealth" and
// "UseAttack" (a controller hides the touch buttons). A key obeys what a tap obeys: the button
// shows (a charge is left) and takes presses (no boost running); and only while the ship is
// flown and the game is not paused.
void Stat_Up_Script::OnUpdate() {
    const Input& in = GlobalInput();
    const bool heal = in.GetButtonDown("UseHealth");
    const bool attack = in.GetButtonDown("UseAttack");
    if (!heal && !attack) return;
    if (heal && KeyMaySpend(butHealth.get())) UseHealthStatUp(butHealth->gameObject());
    if (attack && KeyMaySpend(butAttack.get())) UseAttackStatUp(butAttack->gameObject());
}

bool Stat_Up_Script::KeyMaySpend(const Image* button) const {
    if (!button || !button->gameObject()->activeSelf()) return false;
    if (auto* b = button->gameObject()->Get<Button>(); b && !b->interactable) return false;
    if (world().time().timeScale <= 0) return false;
    GameObject* ship = world().FindWithTag("Player");
    auto* con = ship ? ship->Get<Player_Controller>() : nullptr;
    return con && con->controllable;
}

void Stat_Up_Script::UseHealthStatUp(GameObject* obj) {
    if (playerAud) playerAud->PlayOnceSkill(2);
    if (vfxHealth) vfxHealth->SetActive(true);
    StaticVal::playerhealth = std::min(StaticVal::playerhealth + float(healthAmount), 10.f);
    if (GameObject* p = world().FindWithTag("Player"))
        if (auto* stats = p->Get<Player_Stats>()) stats->HealthUpdateUI(StaticVal::playerhealth);
    --StaticVal::healthStatUp;
    SetSprite(butHealth, butHealthSprite, 0);
    if (StaticVal::healthStatUp <= 0) {
        StaticVal::healthStatUp = 0;
        if (obj) obj->SetActive(false);
    }
    world().Trace("heal_used", {{"health", StaticVal::playerhealth}, {"left", StaticVal::healthStatUp}});
}

void Stat_Up_Script::UseAttackStatUp(GameObject* obj) {
    if (playerAud) playerAud->PlayOnceSkill(3);
    if (vfxAttack) vfxAttack->SetActive(true);
    StaticVal::cpd += attackAmount;
    StaticVal::attackStatUpActive = true;
    // greyed while the boost runs, so boosts never overlap
    if (obj)
        if (auto* b = obj->Get<Button>()) b->interactable = false;
    StaticVal::attackStatUp = std::max(StaticVal::attackStatUp - 1, 0);
    SetSprite(butAttack, butAttackSprite, 0);
    StartSequence(DisableAttackStatUp(ObjRef(obj), 10));
    world().Trace("attack_boost_used", {{"cpd", StaticVal::cpd}, {"left", StaticVal::attackStatUp}});
}

Sequence Stat_Up_Script::DisableAttackStatUp(ObjRef obj, float timer) {
    if (ButAttackCD) {
        ButAttackCD->gameObject()->SetActive(true);
        ButAttackCD->SetFillAmount(1);
    }
    boostLeft_ = timer;
    co_await Tween(timer, GameClock(), Pass::EndOfFrame, [this, timer](TweenStep s) {
        if (ButAttackCD) ButAttackCD->SetFillAmount(ButAttackCD->fillAmount() - s.dt / timer);
        boostLeft_ = std::max(timer - s.elapsed, 0.f);
    });
    boostLeft_ = 0;
    if (ButAttackCD) ButAttackCD->gameObject()->SetActive(false);
    if (obj)
        if (auto* b = obj->Get<Button>()) b->interactable = true;
    StaticVal::cpd = 0;
    StaticVal::attackStatUpActive = false;
    if (vfxAttack) vfxAttack->SetActive(false);
    if (StaticVal::attackStatUp <= 0 && obj) obj->SetActive(false);
    world().Trace("attack_boost_ended", {{"left", StaticVal::attackStatUp}});
}

RF_CLASS(Stat_Up_Script) {
    c.Field("ButAttackCD", &Stat_Up_Script::ButAttackCD)
        .Field("ingameUI", &Stat_Up_Script::ingameUI)
        .Field("healthText", &Stat_Up_Script::healthText)
        .Field("attackText", &Stat_Up_Script::attackText)
        .Field("healthAmount", &Stat_Up_Script::healthAmount)
        .Field("attackAmount", &Stat_Up_Script::attackAmount)
        .Field("selectedStat", &Stat_Up_Script::selectedStat)
        .Field("butAttackSprite", &Stat_Up_Script::butAttackSprite)
        .Field("butHealthSprite", &Stat_Up_Script::butHealthSprite)
        .Field("butAttack", &Stat_Up_Script::butAttack)
        .Field("butHealth", &Stat_Up_Script::butHealth)
        .Field("choseAttack", &Stat_Up_Script::choseAttack)
        .Field("choseHealth", &Stat_Up_Script::choseHealth)
        .Field("timerText", &Stat_Up_Script::timerText)
        .Field("timer", &Stat_Up_Script::timer)
        .Field("vfxHealth", &Stat_Up_Script::vfxHealth)
        .Field("vfxAttack", &Stat_Up_Script::vfxAttack)
        .Field("DronePlayer", &Stat_Up_Script::DronePlayer)
        .Field("playerAud", &Stat_Up_Script::playerAud)
        .Op("StartTimer", &Stat_Up_Script::StartTimer)
        .Op("TimerInvoke", &Stat_Up_Script::TimerInvoke)
        .Op("AddHealth", &Stat_Up_Script::AddHealth)
        .Op("AddAttack", &Stat_Up_Script::AddAttack)
        .Op("ContinueGame", &Stat_Up_Script::ContinueGame)
        .Op("DelayContinue", &Stat_Up_Script::DelayContinue)
        .Op("UseHealthStatUp", &Stat_Up_Script::UseHealthStatUp)
        .Op("UseAttackStatUp", &Stat_Up_Script::UseAttackStatUp);
}

} // namespace rf
