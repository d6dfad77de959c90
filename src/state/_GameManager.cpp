// The stage flow of a phase scene.
#include "state/_GameManager.hpp"

#include "state/SaveDataScript.hpp"
#include "state/Stage.hpp"
#include "state/StageShip.hpp"
#include "state/StaticVal.hpp"

namespace rf {

void _GameManager::OnStart() {
    // Kept in a member because DelayFadeOutPanel switches this object on again for the stat-up
    // choice.
    camEnd = world().Find("CamEnd");
    if (camEnd) camEnd->SetActive(false);
    // The first count comes delayTime s after the start, then one each second of game time.
    ScheduleRepeating("timer", float(delayTime), 1.f);
}

void _GameManager::timer() {
    CurrentScore += 1;
    if (UI_Manager) UI_Manager->UpdateTime(CurrentScore);
    world().Trace("timer", {{"score", CurrentScore}});
}

void _GameManager::SubmitPhaseScore() {
    // Stopped first, so the score that is traced and saved can no longer grow.
    CancelScheduled("timer");
    world().Trace("score_submitted", {{"boss", CurrentBoss}, {"phase", CurrentPhase}, {"score", CurrentScore}});
    if (saveDat) saveDat->SaveScoreProcess(CurrentPhase, CurrentScore, CurrentBoss);
}

void _GameManager::StartLoadScene() {
    // The load and the delay run side by side, and the scene changes only when ActivateScene
    // releases the load. A boss's last phase skips the 3.5 s wait.
    StartSequence(load());
    Schedule("DelayFadeOutPanel", CurrentStage().lastPhase ? 0.f : 3.5f);
}

Sequence _GameManager::load() {
    async = world().LoadSceneAsync(Stages().NextScene(world().activeSceneIndex()));
    // Must be set before the wait below; otherwise the next scene could replace this one before
    // the curtain has closed.
    async->allowSceneActivation = false;
    co_await WaitLoad(async);
}

void _GameManager::StartLoadSceneEndBoss() {
    // Takes the same closing path as StartLoadScene, but loads the menu and waits 1 s.
    StartSequence(LoadLevelFinish());
    Schedule("DelayFadeOutPanel", 1.f);
}

Sequence _GameManager::LoadLevelFinish() {
    StaticVal::firstLaunch = false;
    // the menu opens on the next boss (or stays on the last)
    if (const int page = Stages().PageAfter(CurrentStage()); page >= 0) GlobalPrefs().SetInt("levelSelection", page);
    // Shares `async` with load(), so ActivateScene releases whichever of the two was started.
    async = world().LoadSceneAsync(Stages().MenuScene());
    async->allowSceneActivation = false;
    co_await WaitLoad(async);
}

void _GameManager::DelayFadeOutPanel() {
    if (!UI_Manager) {
        LogOnce("_GameManager: no HUD set; the scene cannot hand over");
        return;
    }
    // Without a stat-up choice the curtain closes at once and the scene changes 2 s later. With
    // one, the flow stops after OpenStatUp and goes on only when ActivateSceneStatUp is called.
    if (!UI_Manager->HasStatUpChoice()) {
        UI_Manager->EnableTransitionTableToClose();
        Schedule("ActivateScene", 2.f);
        return;
    }
    // The main camera is switched off and the ship put back before the end camera's object comes
    // on and the choice opens.
    if (GameObject* cam = world().FindWithTag("MainCamera"))
        if (auto* c = cam->Get<Camera>()) c->SetEnabled(false);
    if (GameObject* player = world().FindWithTag("Player"))
        if (auto* ship = player->Get<StageShip>()) ship->ResetPlayer();
    if (camEnd) camEnd->SetActive(true);
    UI_Manager->OpenStatUp();
}

void _GameManager::ActivateSceneStatUp() {
    if (UI_Manager) UI_Manager->EnableTransitionTableToClose();
    // The same 2 s as on the path without a choice, which gives the curtain time to close.
    Schedule("ActivateScene", 2.f);
}

void _GameManager::ActivateScene() {
    // Can be invoked by name as an operation, so it may arrive before any load has begun.
    if (!async) {
        LogOnce("_GameManager: ActivateScene without a load");
        return;
    }
    async->allowSceneActivation = true;
}

RF_CLASS(_GameManager) {
    // The names given to Schedule, ScheduleRepeating and CancelScheduled above are the operation
    // names registered here; keep both spellings in step.
    c.Field("delayTime", &_GameManager::delayTime)
        .Field("CurrentBoss", &_GameManager::CurrentBoss)
        .Field("CurrentPhase", &_GameManager::CurrentPhase)
        .Field("CurrentScore", &_GameManager::CurrentScore)
        .Field("UI_Manager", &_GameManager::UI_Manager)
        .Field("saveDat", &_GameManager::saveDat)
        .Op("SubmitPhaseScore", &_GameManager::SubmitPhaseScore)
        .Op("StartLoadScene", &_GameManager::StartLoadScene)
        .Op("StartLoadSceneEndBoss", &_GameManager::StartLoadSceneEndBoss)
        .Op("DelayFadeOutPanel", &_GameManager::DelayFadeOutPanel)
        .Op("ActivateScene", &_GameManager::ActivateScene)
        .Op("ActivateSceneStatUp", &_GameManager::ActivateSceneStatUp)
        .Op("timer", &_GameManager::timer)
        .Seq("load", &_GameManager::load)
        .Seq("LoadLevelFinish", &_GameManager::LoadLevelFinish);
}

} // namespace rf
