// The charge display for players without the on-screen controls.
#include "hud/ChargeDisplay.hpp"

#include "hud/Stat_Up_Script.hpp"
#include "platform/input.hpp"
#include "state/StaticVal.hpp"

#include <cmath>

namespace rf {
namespace {

// A named controller is the device in use (it is what hides the on-screen controls); once it
// leaves, the keys are.
bool PadInUse() {
    for (const std::string& n : GlobalInput().ControllerNames())
        if (!n.empty()) return true;
    return false;
}

void Show(const ObjRef& o, bool on) {
    // Refresh runs each frame, so the object is switched only when its state really changes.
    if (o && o->activeSelf() != on) o->SetActive(on);
}

void Put(const Ref<Text>& t, const std::string& s) {
    if (t && t->text != s) t->text = s;
}

} // namespace

// Rounds up, so 0.2 s left reads 1s and 2.1 reads 3s; 0s shows only when nothing is left, and
// negatives are clamped to it.
std::string ChargeDisplay::SecondsText(float left) { return std::to_string(int(std::ceil(std::max(left, 0.f)))) + "s"; }

void ChargeDisplay::OnUpdate() { Refresh(); }

// The attack row moves to the top when the heal row is hidden, and the box height counts the shown
// rows: the two bools add up to 0, 1 or 2.
void ChargeDisplay::Stack(bool heal, bool attack) {
    if (attackRow)
        if (auto* r = attackRow->Get<UIRect>()) r->anchoredPosition.y = -topMargin - (heal ? rowStep : 0.f);
    if (box)
        if (auto* r = box->Get<UIRect>()) r->sizeDelta.y = topMargin + bottomMargin + rowStep * float(heal + attack);
}

void ChargeDisplay::Refresh() {
    const float boost = charges ? charges->BoostSecondsLeft() : 0.f;
    const bool heal = StaticVal::healthStatUp > 0;
    // A running boost keeps the row up after the last attack charge is spent, so its countdown
    // stays visible.
    const bool attack = StaticVal::attackStatUp > 0 || boost > 0;
    const bool touch = touchControls && touchControls->activeSelf();
    Show(box, !touch && (heal || attack));
    // The box is already hidden here, so rows and texts are left as they were and brought up to
    // date once the touch controls go.
    if (touch) return;
    Show(healRow, heal);
    Show(attackRow, attack);
    Stack(heal, attack);
    const bool pad = PadInUse();
    Put(healKey, HealKeyName(pad));
    Put(attackKey, AttackKeyName(pad));
    Put(healCount, "HEAL x" + std::to_string(std::max(StaticVal::healthStatUp, 0)));
    Put(attackCount, "ATK x" + std::to_string(std::max(StaticVal::attackStatUp, 0)));
    // An empty text clears the last countdown once the boost ends.
    Put(boostLeft, boost > 0 ? SecondsText(boost) : std::string());
}

RF_CLASS(ChargeDisplay) {
    c.Field("touchControls", &ChargeDisplay::touchControls)
        .Field("box", &ChargeDisplay::box)
        .Field("healRow", &ChargeDisplay::healRow)
        .Field("attackRow", &ChargeDisplay::attackRow)
        .Field("healKey", &ChargeDisplay::healKey)
        .Field("healCount", &ChargeDisplay::healCount)
        .Field("attackKey", &ChargeDisplay::attackKey)
        .Field("attackCount", &ChargeDisplay::attackCount)
        .Field("boostLeft", &ChargeDisplay::boostLeft)
        .Field("charges", &ChargeDisplay::charges)
        .Field("rowStep", &ChargeDisplay::rowStep)
        .Field("topMargin", &ChargeDisplay::topMargin)
        .Field("bottomMargin", &ChargeDisplay::bottomMargin);
}

} // namespace rf
