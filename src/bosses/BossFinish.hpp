// The close of a boss's last phase, as every boss closes it: the ship stops flying and firing and the
// HUD shows the result panel; traced with the time scale and the boss music's pitch it ends on.
#pragma once

#include "platform/platform.hpp"
#include "player/Player_Controller.hpp"
#include "state/StageUI.hpp"

namespace rf {

inline void FinishBossLevel(World& w, float musicPitch, StageUI* hud) {
    w.Trace("boss_level_finish", {{"timeScale", w.time().timeScale}, {"pitch", musicPitch}});
    if (GameObject* ship = w.FindWithTag("Player"))
        if (auto* pc = ship->Get<Player_Controller>()) pc->DisableMovementAndShot();
    if (hud) hud->LevelFinish();
}

} // namespace rf
