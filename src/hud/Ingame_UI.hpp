// The in-game HUD: phase time, cooldown fills, indicators, curtain, pause, lose and result panels.
// First version: the calls the stage flow and the ship make, with the phase time shown.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Player_Controller;

class Ingame_UI : public Behaviour {
public:
    ObjRef StatUpPanel; // empty in scenes without a stat-up choice
    Ref<Text> SecondText;
    Ref<Text> MinuteText;
    Ref<Animator> TransitionPanel;
    ObjRef HealthPanel;
    ObjRef GameOverPanel; // the end-of-boss result panel
    int second = 0;
    int minute = 0;

    void UpdateTime(int score);
    void EnableTransitionTableToClose();
    void OpenStatUp();
    void rotateUI(float RotateTo);
    void EnableCanvas();
    void EnableDash_CD_Initial(Player_Controller* con);
    void EnableShield_CD_Initial(Player_Controller* con);
    void EnableShield_CD(Player_Controller* con);
    void DisableAllUnecessaryUIWhenEndPhase();
    void CD_Timer_Cancel();
    // Indicator flashes ("hit" or "shield" looks).
    Sequence initialIndicatorAppearOnce(std::string val, float delay);
    void initialIndicatorAppearRepeat(std::string val);
    Sequence indicatorAppear(std::string val, int amountrepeat, float delay);
    void LevelEnd();
    void LevelFinish();
    void NextBoss();

    // What reached the HUD (headless checks read it).
    int closeRequests = 0;
    int statUpOpened = 0;
};

} // namespace rf
