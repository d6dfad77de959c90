// What the stage flow and the bosses ask of the scene's HUD as a phase runs and ends. The HUD
// (Ingame_UI) implements this beside Behaviour; _GameManager holds it in UI_Manager and each boss
// in its scene-set HUD field.
#pragma once

namespace rf {

class StageUI {
public:
    virtual ~StageUI() = default;

    // Once a second of game time with the phase score (whole seconds since the timer started).
    virtual void UpdateTime(int score) = 0;
    // Closes the transition curtain; it stays closed until the next scene replaces this one.
    virtual void EnableTransitionTableToClose() = 0;
    // Whether this scene offers the stat-up choice between phases.
    virtual bool HasStatUpChoice() const = 0;
    // Opens the stat-up choice and starts its countdown; it calls ActivateSceneStatUp when done.
    virtual void OpenStatUp() = 0;
    // The end of a boss: the result panel with the boss's three phase times.
    virtual void LevelFinish() = 0;
};

} // namespace rf
