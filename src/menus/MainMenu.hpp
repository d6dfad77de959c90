// The main menu on its camera rig: the render size and frame rate once per process, the title
// panel on the first visit, the level selection (one 3D model per page, the rig sliding between
// them), settings, credits with their own music, the leaderboard panel's close, the about link,
// quit, and play with its fade into the page's first scene.
#pragma once

#include "platform/platform.hpp"

#include <string>
#include <vector>

namespace rf {

class SaveDataScript;

class MainMenu : public Behaviour {
public:
    // Pages: 0 the tutorial, 1..3 the bosses; each page's first scene comes from the stage table.
    static constexpr int kPages = 4;
    // The rig's x while the title panel shows: where the title model stands.
    static constexpr float kTitleRigX = -77;
    static constexpr float kCreditsOpenFor = 65; // seconds before the credits close by themselves

    Ref<SaveDataScript> savedata;
    Ref<AudioSource> SFXSource;
    std::vector<ClipRef> musicclip; // 0 the menu music, 1 the credits music
    Ref<AudioSource> MusicSource;
    std::vector<ClipRef> aclip; // effects; 0 the click
    Ref<Image> PanelFade;
    Color colorPanelFade{0, 0, 0, 1};
    ObjRef FirstLaunchPanel;
    ObjRef MainMenuPanel; // with a panel group
    ObjRef SettingPanel;  // with a panel group
    ObjRef CreditPanel;
    ObjRef LeaderboardPanel;
    Ref<Slider> musicvol;
    Ref<Slider> sfxvol;
    ObjRef VibrateOpt;  // its first child is the switch knob
    ObjRef HighPolyObj; // the title model; may be left empty
    ObjRef MainLevelSelectionParentModel;
    std::vector<ObjRef> LevelPref3dModel; // one per page
    std::vector<ObjRef> LevelName;        // one per page
    Ref<Button> LeftButLevelSelect;
    Ref<Button> RightButLevelSelect;
    Ref<Button> PlayBut;
    Ref<Button> leaderboard;
    int initialUnlockedVal = 0; // the highest page the player may reach
    int levelSelectVal = 0;     // the current page
    bool CanSelect = true;      // page buttons are taken (not while the rig slides)
    std::string aboutLink;      // the maker's page, opened in the system browser

    void OnCreate() override;
    void OnStart() override;

    void initialLevelSelection();
    void LevelSelectButton(std::string val);
    Sequence CourLevelSelect(std::string val);
    Sequence GoToBoss(ObjRef OBJToGo);
    void playgame();
    Sequence PanelFadeFunc(Ref<Image> obj1, bool opening, float totaltime);
    Sequence NormalFade(Ref<Image> obj1, bool opening, float totaltime, bool disableOBJ);
    void EnableFirstLaunchPanel(bool val);
    Sequence TransitionCameraFirstLaunch();
    void NotFirstLaunch();
    void opensetting();
    Sequence SettingFade(ObjRef start, ObjRef end);
    void ChangeMusicVol();
    void ChangeSfxVol();
    void SubmitVol();
    void SetVibrate();
    void opencredit();
    void timercloseCredit();
    void OpenLeaderboard();
    void aboutme();
    void ExitGame();
    void playClipOnce(int val);

private:
    void SetRigX(float x);
    void ShowPage(int page);
    void PlaceVibrateKnob(bool on);
    // One fade step: the panel's alpha moves by frame time / length toward clear or black.
    void FadeStep(Image* panel, bool opening, float totaltime);
    void StartPanelFade(Sequence fade);
    SeqHandle panelFade_;
    bool playing_ = false;      // play was pressed: the fade to the page's scene is running
    bool leavingTitle_ = false; // the title panel's transition is running
};

} // namespace rf
