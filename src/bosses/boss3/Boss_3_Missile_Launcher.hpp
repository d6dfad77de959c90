// Boss 3's missile rack: every `period` s (and at each `LaunchMissile` event of a clip) it takes
// the first free missile of its pool, puts it on the next launch point aimed along that point's
// forward and sends it homing on the ship. A missile goes when it has flown past the ship or its
// `lifetime` is over, so a missile the ship slips aside from does not circle back for ever.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class _GameManager;

class Boss_3_Missile_Launcher : public Behaviour {
public:
    Ref<_GameManager> gamemanager; // the opening's delayTime; none: start at once
    ObjRef missileParent;          // the pool: children carrying Bull_Missile, inactive when free
    std::vector<ObjRef> launchPoints;
    float firstDelay = 4; // seconds after the opening before the first missile
    float period = 0;     // seconds between missiles; 0 or less: only clip events launch
    float lifetime = 6;   // seconds a missile flies at most
    float passMargin = 3; // a missile this far behind the ship (smaller z) has missed it
    ObjRef target;        // found by the tag "Player" before the first frame when not set

    int launched = 0; // missiles sent so far

    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

    void LaunchMissile();

private:
    struct Flight {
        ObjRef missile;
        float age = 0;
    };
    std::vector<Flight> flights_;
    int nextPoint_ = 0;
};

} // namespace rf
