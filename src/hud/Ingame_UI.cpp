// The in-game HUD (first version: phase time, curtain and the calls of the stage flow).
#include "hud/Ingame_UI.hpp"

#include "player/Player_Controller.hpp"
#include "state/_GameManager.hpp"

#include <cstdio>

namespace rf {

void Ingame_UI::UpdateTime(int score) {
    minute = score / 60;
    second = score % 60;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", second);
    if (SecondText) SecondText->text = buf;
    if (MinuteText) MinuteText->text = std::to_string(minute);
}

void Ingame_UI::EnableTransitionTableToClose() {
    ++closeRequests;
    if (TransitionPanel) {
        TransitionPanel->SetBool("Close", true);
        TransitionPanel->gameObject()->SetActive(true);
    }
    world().Trace("curtain_close");
}

void Ingame_UI::OpenStatUp() {
    ++statUpOpened;
    if (StatUpPanel) StatUpPanel->SetActive(true);
    world().Trace("statup_opened");
}

void Ingame_UI::rotateUI(float) {}
void Ingame_UI::EnableCanvas() {}
void Ingame_UI::EnableDash_CD_Initial(Player_Controller* con) {
    if (con) con->ReEnableDash();
}
void Ingame_UI::EnableShield_CD_Initial(Player_Controller* con) {
    if (con) con->FinalReEnableDashShieldParry();
}
void Ingame_UI::EnableShield_CD(Player_Controller* con) { EnableShield_CD_Initial(con); }
void Ingame_UI::DisableAllUnecessaryUIWhenEndPhase() {}
void Ingame_UI::CD_Timer_Cancel() {}
Sequence Ingame_UI::initialIndicatorAppearOnce(std::string, float delay) { co_await WaitGame(delay); }
void Ingame_UI::initialIndicatorAppearRepeat(std::string) {}
Sequence Ingame_UI::indicatorAppear(std::string, int amountrepeat, float delay) {
    for (int i = 0; i < amountrepeat; ++i) co_await WaitGame(delay);
}
void Ingame_UI::LevelEnd() { world().Trace("lose_panel"); }
void Ingame_UI::LevelFinish() {
    if (GameOverPanel) GameOverPanel->SetActive(true);
    world().Trace("result_panel");
}
void Ingame_UI::NextBoss() {
    if (GameObject* gm = world().Find("GameManager"))
        if (auto* flow = gm->Get<_GameManager>()) flow->StartLoadSceneEndBoss();
}

RF_CLASS(Ingame_UI) {
    c.Field("StatUpPanel", &Ingame_UI::StatUpPanel)
        .Field("SecondText", &Ingame_UI::SecondText)
        .Field("MinuteText", &Ingame_UI::MinuteText)
        .Field("TransitionPanel", &Ingame_UI::TransitionPanel)
        .Field("HealthPanel", &Ingame_UI::HealthPanel)
        .Field("GameOverPanel", &Ingame_UI::GameOverPanel)
        .Op("UpdateTime", &Ingame_UI::UpdateTime)
        .Op("EnableTransitionTableToClose", &Ingame_UI::EnableTransitionTableToClose)
        .Op("OpenStatUp", &Ingame_UI::OpenStatUp)
        .Op("rotateUI", &Ingame_UI::rotateUI)
        .Op("EnableCanvas", &Ingame_UI::EnableCanvas)
        .Op("DisableAllUnecessaryUIWhenEndPhase", &Ingame_UI::DisableAllUnecessaryUIWhenEndPhase)
        .Op("CD_Timer_Cancel", &Ingame_UI::CD_Timer_Cancel)
        .Op("LevelEnd", &Ingame_UI::LevelEnd)
        .Op("LevelFinish", &Ingame_UI::LevelFinish)
        .Op("NextBoss", &Ingame_UI::NextBoss);
}

} // namespace rf
