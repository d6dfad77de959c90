// The stage flow of a phase scene: the phase timer (the score), handing the score to the save
// data, and the move to the next scene, loaded in the background and switched in when allowed.
#pragma once

#include "platform/platform.hpp"
#include "state/StageUI.hpp"

namespace rf {

class SaveDataScript;

class _GameManager : public Behaviour {
public:
    int delayTime = 3;       // seconds of opening before the timer and the fight start
    int CurrentBoss = 0;     // 0..2
    int CurrentPhase = 0;    // 0..2 (2 is the boss's last phase)
    int CurrentScore = 0;    // whole seconds since the timer started
    Ref<StageUI> UI_Manager; // the HUD
    Ref<SaveDataScript> saveDat;
    std::shared_ptr<LoadOp> async;
    ObjRef camEnd;

    void OnStart() override;
    void timer();
    void SubmitPhaseScore();
    void StartLoadScene();
    void StartLoadSceneEndBoss();
    void DelayFadeOutPanel();
    void ActivateSceneStatUp();
    void ActivateScene();
    Sequence load();
    Sequence LoadLevelFinish();
};

} // namespace rf
