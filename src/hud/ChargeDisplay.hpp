// The stat-up charges for a player without the on-screen controls (a controller hides them, and
// with them the heal and attack buttons): how many heal and attack charges are left, the attack
// boost's countdown while it runs, and the key or pad button that spends each. It sits in the
// control layer beside the on-screen controls, so it fades in with them when the ship gets control
// and goes with them at the end of a phase; it shows only while they are hidden.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Stat_Up_Script;

class ChargeDisplay : public Behaviour {
public:
    ObjRef touchControls;        // the on-screen controls ("ControlUI"): shown, they carry the charges
    ObjRef box;                  // what shows: the two rows
    ObjRef healRow;              // shown while a heal charge is left
    ObjRef attackRow;            // shown while an attack charge is left or a boost runs
    Ref<Text> healKey;           // the key or pad button that spends a heal charge
    Ref<Text> healCount;         // "HEAL x2"
    Ref<Text> attackKey;         // likewise for an attack charge
    Ref<Text> attackCount;       // "ATK x1"
    Ref<Text> boostLeft;         // whole seconds left of a running boost, empty otherwise
    Ref<Stat_Up_Script> charges; // runs the boost
    // The box holds only the rows shown, stacked from its top: each row's step and the margins.
    float rowStep = 60;
    float topMargin = 10;
    float bottomMargin = 6;

    void OnUpdate() override;

    // The names of the controls that spend the charges, for the device in use.
    static const char* HealKeyName(bool pad) { return pad ? "Y" : "H"; }
    static const char* AttackKeyName(bool pad) { return pad ? "RB" : "U"; }
    // Whole seconds, rounded up: "10s" as a boost starts, "1s" in its last second.
    static std::string SecondsText(float left);

private:
    void Refresh();
    void Stack(bool heal, bool attack);
};

} // namespace rf
