// The in-game HUD: running phase time, dash and shield cooldown fills, indicator flashes, the
// scene-transition curtain, pause and sound panels, the lose and result panels, the control layer's
// fade-in and the health panel's tilt. It owns no game rules; it shows what it is told: the ship
// tells it through ShipEvents, the stage flow and the bosses through StageUI.
#pragma once

#include "platform/platform.hpp"
#include "player/ShipEvents.hpp"
#include "state/StageUI.hpp"

namespace rf {

class Player_Audio;
class Boss1_Audio;
class SaveDataScript;

class Ingame_UI : public Behaviour, public ShipEvents, public StageUI {
public:
    ObjRef HealthPanel;
    ObjRef LosePanel;
    ObjRef ControlUI; // on-screen stick and buttons; its parent is the control layer
    ObjRef PausePanel;
    ObjRef GameOverPanel; // the end-of-boss result panel
    ObjRef StatUpPanel;   // carries Stat_Up_Script; empty in scenes without a stat-up choice
    ObjRef SoundPanel;
    Ref<Animator> TransitionPanel; // the curtain: bool "Close" (false opens, true closes)
    Ref<Image> Shield_CD;          // the shield's cooldown fill, 1 to 0
    Ref<Image> Dash_CD;            // the dash's
    Ref<Text> gamepadname;
    std::vector<Ref<Image>> IndicatorOBJ;
    std::vector<SpriteRef> NormalIndicator; // index-parallel to IndicatorOBJ
    std::vector<SpriteRef> GetHitIndicator;
    std::vector<SpriteRef> ShieldIndicator;
    Ref<Text> SecondText;
    Ref<Text> MinuteText;
    int second = 0;
    int minute = 0;
    Ref<Slider> MusicVolSlider;
    Ref<Slider> SFXVolSlider;
    Ref<SaveDataScript> saveData;
    Ref<Player_Audio> PlayerAudio;
    Ref<Boss1_Audio> BossAudio;
    Ref<AudioSource> MusicSource;
    std::vector<Ref<Text>> PhaseScoreText; // phases 1, 2, 3
    Ref<Text> TotalPhaseScore;
    int totalTime = 0;  // seconds, summed by LevelFinish
    float angle = 0;    // the health panel's tilt, degrees in -180..180
    ObjRef PauseBut;    // the pause button for touch; hidden in the tutorial, which has its own
    Ref<Text> BossName; // over the boss's bar: the boss of this scene, as the stage table names it

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void EnableTransitionTableToOpening();
    void DisableTransitionTableToOpening();
    void EnableTransitionTableToClose() override;
    void Resume();
    void PauseGame(); // the pause button
    void BackToMenu();
    void Replay();
    void SoundSetting();
    // The cooldown fills; the ship times them (Player_Skill).
    void CooldownBegan(Cooldown which) override;
    void CooldownStep(Cooldown which, float share) override;
    void CooldownEnded(Cooldown which) override;
    // Indicator flashes ("hit" or "shield" looks). The two sequences are started by the caller
    // on its own behaviour, so they end with the caller.
    Sequence initialIndicatorAppearOnce(std::string val, float delay) override;
    void initialIndicatorAppearRepeat(std::string val) override;
    Sequence indicatorAppear(std::string val, int amountrepeat, float delay) override;
    void MusicVolSliderMethod();
    void SFXVolSliderMethod();
    void rotateUI(float RotateTo) override;
    void DisableAllUnecessaryUIWhenEndPhase() override;
    void ResetLevel();
    void NextBoss();
    void UpdateTime(int score) override;
    void LevelFinish() override;
    void LevelEnd() override;
    void EnableCanvas() override;
    Sequence CanvasFadeIn(Ref<CanvasGroup> cg);
    void OpenStatUp() override;
    bool HasStatUpChoice() const override { return bool(StatUpPanel); }

    // minutes ' seconds in two digits '': 7 -> 0'07'', 125 -> 2'05''
    static std::string FormatPhaseTime(int seconds);

    // What reached the HUD (headless checks read it).
    int closeRequests = 0;
    int statUpOpened = 0;

private:
    Image* CooldownImage(Cooldown which) const;
    void SetLook(const std::vector<SpriteRef>& sprites);
    void SetLookOf(const std::string& val);
    void ShowIndicatorChildren(bool on);
    void StoreVolumes();
    bool PauseRefused() const;
    void Pause();
    void Unpause();
    bool paused_ = false;
    float scaleBeforePause_ = 1; // restored on resume
};

} // namespace rf
