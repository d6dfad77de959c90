// What the ship tells the screen about itself. The HUD (Ingame_UI) implements this beside
// Behaviour; the ship's behaviours hold it in their scene-set HUD fields (UIScript of
// Player_Controller, ingameUI of Player_Stats) and call nothing else of the HUD.
//
// Every call only shows something. The rules stay with the ship: when the dash and the shield can
// be used again (Player_Skill's cooldowns), health, hits and death (Player_Stats). The two
// indicator sequences are started by the caller on its own behaviour, so they end with the caller.
#pragma once

#include "platform/sequence.hpp"

#include <string>

namespace rf {

class ShipEvents {
public:
    enum class Cooldown { Dash, Shield };

    virtual ~ShipEvents() = default;

    // The opening is over and the player steers: the control layer fades in over 1 s.
    virtual void EnableCanvas() = 0;
    // The ship's controls are gone for the rest of the scene (end of the phase, death).
    virtual void DisableAllUnecessaryUIWhenEndPhase() = 0;
    // Every frame: the steering axis (eased), 0 while the player has no control.
    virtual void rotateUI(float RotateTo) = 0;

    // A cooldown began (its fill shows, full), a frame of it passed (the fill drops by `share`, the
    // frame's part of the cooldown's length), or it ended or was cancelled (hidden, full again).
    virtual void CooldownBegan(Cooldown which) = 0;
    virtual void CooldownStep(Cooldown which, float share) = 0;
    virtual void CooldownEnded(Cooldown which) = 0;

    // Indicator looks, `val` "hit" or "shield": set the look and leave it; blink it `amountrepeat`
    // times, `delay` s on and off; show it (with the hit glow for "hit") for `delay` s.
    virtual void initialIndicatorAppearRepeat(std::string val) = 0;
    virtual Sequence indicatorAppear(std::string val, int amountrepeat, float delay) = 0;
    virtual Sequence initialIndicatorAppearOnce(std::string val, float delay) = 0;

    // The ship is lost: the lose panel.
    virtual void LevelEnd() = 0;
};

} // namespace rf
