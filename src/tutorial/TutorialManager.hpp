// The tutorial: 23 stages against the practice boss, numbered 0 to 22 by valTextAppear. Every
// stage opens by typing its text with the ship frozen; text stages wait for a tap (or a click,
// Enter, the controller's south button), drills hand the ship over after the tap, show a goal
// line and wait for their pass condition. A hit during a drill closes the screen, puts the ship
// back and opens the same stage again. After the last text the screen fades and the main menu
// opens on the first boss's page.
#pragma once

#include "platform/platform.hpp"
#include "tutorial/TutorText.hpp"

#include <string>
#include <vector>

namespace rf {

class Boss1_Audio;
class BossTutorBehav;
class BossTutorDamageDetector;
class ParryShootTutor;
class Player_Audio;
class Player_Controller;
class Player_Skill;
class Player_Stats;
class ShipEvents;

class TutorialManager : public TeleTypeListener {
public:
    static constexpr int kStages = 23;
    static constexpr int kLastStage = 22;

    Ref<Boss1_Audio> bossaud;
    Ref<BossTutorBehav> bossbehav;
    Ref<Player_Controller> playerCon;
    Ref<Animator> bossAnim; // bools "dashShoot", "shieldShoot", "parryShoot", "dropLow"; triggers "dead", "respawn"
    ObjRef BossLazorShieldTutor;
    Ref<BossTutorDamageDetector> bossTutorDD;
    Ref<Image> tutorTextPanel; // the tap target; takes taps only while a stage text is shown
    ObjRef playerEXPLOSION;
    Ref<Player_Audio> playeraudio;
    ObjRef JoystickUI;
    ObjRef DashUI;
    ObjRef ShieldUI;
    ObjRef BossHealthUI;
    Ref<Image> Fade; // its animator's bool "Close" closes the curtain
    std::vector<std::string> TextToAppear;
    std::vector<std::string> HintMission;
    int valTextAppear = 0;
    Ref<RichText> tutorTextUI;
    Ref<Text> hintMissionTextUI;
    bool textDone = false;
    bool TutorMechanicInteraption = false;
    float timer = 0;
    float timerEnd = 0;
    bool dead = false;
    bool shieldTutorValidate = true;
    bool pressskip = true;

    // Beside the stage table: the typewriter on tutorTextUI, the HUD's control layer, the boss's
    // thrower (a drill whose throw missed gets another one) and the pause panel.
    Ref<TutorTypewriter> typewriter;
    Ref<ShipEvents> shipEvents;
    Ref<ParryShootTutor> bossThrow;
    ObjRef PausePanel;
    float shieldLaserLife = 12; // seconds an unblocked shield laser stays before it fires again
    float rethrowDelay = 1.5f;  // seconds after a missed throw before the boss throws again

    void OnStart() override;
    void OnUpdate() override;

    void StartRollingText();
    Sequence TextAppearSlowly();
    void SkipTextAndNext();
    void DoneTeleType() override;
    void tutorMechanicInteruptionDone();
    void mechanicChecker();
    void ShieldTutorValidate();
    void shieldTutor9Validation();
    void reenableLaserSamping();
    void shieldTutor15Validation();
    void EnableParryShootAnim();
    void waitForBulletParryNearPlayer();
    void boss1dead();
    void boss1RespawnWithShield();
    void playerDeadValidation();
    Sequence corPlayerDeadValidation();
    Sequence skipDead();
    void UpdateHintText();
    Sequence changePosPlayer(float pos);
    void activateBossLazorShieldTutor(int stat);
    void backToMenu();
    Sequence PanelFadeFunc(Ref<Image> obj1, float totaltime);
    void PauseTutorial();
    void ResumeTutorial();

    // A laser or a throw may catch the ship only while the player steers it in a drill: never
    // during a text (the ship is frozen) nor during a restart.
    bool CanCatchShip() const;
    // The stage text with the names of the controls of the device in use.
    std::string StageText(int stage) const;
    static std::string CountText(float count);

private:
    bool IsDrillStage() const;
    void ShowUI(GameObject* o, bool on);
    void SetBossBool(const char* name, bool v);
    void PutShipBack(float x);
    void StopTyping();
    void HideTexts();
    Player_Skill* Skill() const;
    Player_Stats* Stats() const;
    float shieldLaserShown_ = 0;
    float pausedScale_ = 1;
};

} // namespace rf
