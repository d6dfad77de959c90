// The main menu.
#include "menus/MainMenu.hpp"

#include "platform/sequence_helpers.hpp"
#include "state/SaveDataScript.hpp"
#include "state/Stage.hpp"
#include "state/StaticVal.hpp"

#include <algorithm>

namespace rf {
namespace {

void Show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
void Show(Button* b, bool on) {
    if (b) b->gameObject()->SetActive(on);
}
void Interactable(Button* b, bool on) {
    if (b) b->interactable = on;
}

} // namespace

// Display set-up, once per process: a render size cut to a fraction of the screen (70% up to
// 960 pixels high, 50% above), 60 frames a second with vertical sync off. Later visits reuse
// the stored size. On a desktop this is the size of the frame the game draws, scaled into the
// window; whether the window is full screen stays the player's choice.
void MainMenu::OnCreate() {
    DeviceService& dev = Device();
    dev.SetVSync(false);
    dev.SetTargetFrameRate(60);
    if (StaticVal::sHeight <= 0 || StaticVal::sWidht <= 0) {
        const int w = dev.ScreenWidth(), h = dev.ScreenHeight();
        const int tenths = h <= 960 ? 7 : 5; // in whole numbers: 720 x 0.7 is 504, not 503.99...
        const int rw = w * tenths / 10, rh = h * tenths / 10;
        dev.SetResolution(rw, rh, dev.fullscreen, 60);
        StaticVal::sWidht = rw;
        StaticVal::sHeight = rh;
    } else {
        dev.SetResolution(StaticVal::sWidht, StaticVal::sHeight, dev.fullscreen, 60);
    }
    dev.SetVSync(false);
    dev.SetTargetFrameRate(60);
    world().Trace("menu_display", {{"width", StaticVal::sWidht}, {"height", StaticVal::sHeight}});
}

// Before the first frame (the save record was read when the scene was created).
void MainMenu::OnStart() {
    initialLevelSelection();
    const bool title = StaticVal::firstLaunch;
    if (title) EnableFirstLaunchPanel(true);
    else NotFirstLaunch();
    world().SetTimeScale(1);
    if (PanelFade) colorPanelFade = PanelFade->color;
    StartPanelFade(PanelFadeFunc(PanelFade, true, 1)); // in from black

    PrefStore& prefs = GlobalPrefs();
    if (!prefs.HasKey("MusicVol")) prefs.SetFloat("MusicVol", 0.5f);
    if (!prefs.HasKey("SfxVol")) prefs.SetFloat("SfxVol", 0.5f);
    if (!prefs.HasKey("vibrate")) prefs.SetInt("vibrate", 0);
    if (musicvol) musicvol->SetValue(prefs.GetFloat("MusicVol"));
    if (sfxvol) sfxvol->SetValue(prefs.GetFloat("SfxVol"));
    PlaceVibrateKnob(prefs.GetInt("vibrate") == 0);
    ChangeMusicVol();
    ChangeSfxVol();
    world().Trace("menu_opened", {{"page", levelSelectVal}, {"unlocked", initialUnlockedVal}, {"title", title}});
}

// Works out the pages the player may reach from the bosses the save marks completed, and opens
// the stored page ("levelSelection"), lowered to the reachable one.
void MainMenu::initialLevelSelection() {
    PrefStore& prefs = GlobalPrefs();
    const std::vector<Level>* levels = savedata ? &savedata->customData.levels : nullptr;
    auto completed = [levels](int boss) {
        return levels && boss < int(levels->size()) && (*levels)[size_t(boss)].Completed;
    };
    auto showLeaderboard = [this](bool on) { Show(leaderboard.get(), on); };

    const int stored = prefs.GetInt("levelSelection");
    initialUnlockedVal = 0;
    if (stored <= 0) showLeaderboard(false);
    if (stored == 1 && !completed(0)) {
        initialUnlockedVal = 1; // the tutorial is done: the first boss may be played
        showLeaderboard(true);
    }
    // A finished boss opens the page after it, whatever page was stored: a player who went back
    // to the tutorial page and left the tutorial half-way keeps the bosses already beaten.
    for (int boss = 0; boss < 3; ++boss)
        if (completed(boss)) {
            initialUnlockedVal = boss + 2;
            if (stored > 0) showLeaderboard(true);
        }
    if (!prefs.HasKey("levelSelection")) {
        prefs.SetInt("levelSelection", 0);
        showLeaderboard(false);
    }

    int s = prefs.GetInt("levelSelection");
    if (initialUnlockedVal < s) {
        prefs.SetInt("levelSelection", initialUnlockedVal);
        s = initialUnlockedVal;
    }
    // a stored value outside the pages (hand-edited preferences) opens the nearest page
    const int lastPage = int(LevelName.size()) - 1;
    s = std::clamp(s, 0, std::max(lastPage, 0));

    for (ObjRef& n : LevelName) Show(n.get(), false);
    levelSelectVal = s;
    ShowPage(s);
    Interactable(PlayBut.get(), true);

    if (s == 0) {
        Show(LeftButLevelSelect.get(), false);
        showLeaderboard(false);
        Interactable(RightButLevelSelect.get(), initialUnlockedVal > 1);
    }
    if (s == 1 || s == 2) {
        showLeaderboard(true);
        Interactable(RightButLevelSelect.get(), initialUnlockedVal != s);
        Interactable(LeftButLevelSelect.get(), true);
    }
    if (s == lastPage) {
        showLeaderboard(true);
        Interactable(RightButLevelSelect.get(), false);
        Show(RightButLevelSelect.get(), false);
        Interactable(LeftButLevelSelect.get(), true);
        Show(LeftButLevelSelect.get(), true);
        Interactable(PlayBut.get(), true);
    }
    if (!StaticVal::firstLaunch && s < int(LevelPref3dModel.size()) && LevelPref3dModel[size_t(s)])
        SetRigX(LevelPref3dModel[size_t(s)]->position().x);
    world().Trace("menu_page", {{"page", levelSelectVal}});
}

// "prev" or "next". One change at a time: the press is refused until the rig has landed on the
// new page's model, and once play has been pressed.
void MainMenu::LevelSelectButton(std::string val) {
    if (!CanSelect || playing_) {
        world().Trace("menu_page_refused", {{"button", val}});
        return;
    }
    CanSelect = false; // from the press itself, so a press in the next frame cannot slip through
    playClipOnce(0);
    StartSequence(CourLevelSelect(std::move(val)));
}

Sequence MainMenu::CourLevelSelect(std::string val) {
    co_await NextFrame();
    const int lastPage = int(LevelName.size()) - 1;
    const int highest = std::min(initialUnlockedVal, lastPage);
    const bool next = val == "next", prev = val == "prev";
    // the buttons' states keep the page in range; this keeps it there whatever calls us
    if ((!next && !prev) || (next && levelSelectVal + 1 > highest) || (prev && levelSelectVal - 1 < 0)) {
        CanSelect = true;
        world().Trace("menu_page_refused", {{"button", val}});
        co_return;
    }
    for (ObjRef& n : LevelName) Show(n.get(), false);
    if (next) {
        levelSelectVal += 1;
        ShowPage(levelSelectVal);
        Show(LeftButLevelSelect.get(), true);
        if (levelSelectVal < initialUnlockedVal) {
            Interactable(RightButLevelSelect.get(), true);
            Interactable(LeftButLevelSelect.get(), true);
            Show(RightButLevelSelect.get(), true);
            Interactable(PlayBut.get(), true);
        } else {
            Interactable(RightButLevelSelect.get(), false);
            Interactable(LeftButLevelSelect.get(), true);
            Interactable(PlayBut.get(), true);
        }
        // every boss page has the leaderboard button, however the player got there
        Show(leaderboard.get(), true);
        if (levelSelectVal == lastPage) {
            Interactable(RightButLevelSelect.get(), false);
            Show(RightButLevelSelect.get(), false);
            Interactable(LeftButLevelSelect.get(), true);
            Interactable(PlayBut.get(), true);
        }
    } else {
        levelSelectVal -= 1;
        ShowPage(levelSelectVal);
        Interactable(RightButLevelSelect.get(), true);
        if (levelSelectVal <= 0) {
            Interactable(LeftButLevelSelect.get(), false);
            Show(LeftButLevelSelect.get(), false);
            Show(RightButLevelSelect.get(), true);
            Interactable(PlayBut.get(), true);
            Show(leaderboard.get(), false);
        } else {
            Interactable(LeftButLevelSelect.get(), true);
            Show(RightButLevelSelect.get(), true);
            Interactable(PlayBut.get(), true);
        }
    }
    world().Trace("menu_page", {{"page", levelSelectVal}});
    ObjRef model = levelSelectVal < int(LevelPref3dModel.size()) ? LevelPref3dModel[size_t(levelSelectVal)] : ObjRef{};
    StartSequence(GoToBoss(model));
}

// Slides the rig sideways to the model: each frame a step of elapsed / 2 * 1.5 units, so the
// slide speeds up until it lands exactly on the model's x.
Sequence MainMenu::GoToBoss(ObjRef OBJToGo) {
    CanSelect = false;
    const float length = 2;
    co_await Tween(kUntilDone, GameClock(), Pass::EndOfFrame, [this, OBJToGo, length](TweenStep s) {
        GameObject* target = OBJToGo.get();
        if (!target) return false;
        const Vec3 p = gameObject()->position();
        const float tx = target->position().x;
        if (p.x == tx) return false;
        gameObject()->SetPosition(MoveTowards(p, Vec3(tx, p.y, p.z), s.elapsed / length * 1.5f));
        return true;
    });
    CanSelect = true;
    world().Trace("menu_rig_landed", {{"page", levelSelectVal}, {"x", gameObject()->position().x}});
}

// Play: keep the volumes, start a fresh run, and fade to black; the page's scene loads when the
// fade ends, 1 s later. Further presses are ignored while the fade runs.
void MainMenu::playgame() {
    if (playing_) return;
    playing_ = true;
    SubmitVol();
    playClipOnce(0);
    world().Trace("menu_play", {{"page", levelSelectVal}});
    StartPanelFade(PanelFadeFunc(PanelFade, false, 1));
    StaticVal::resetStaticVal();
}

// One fade of the panel at a time: a new one takes over from the alpha the last one reached (a
// tap on the title while the screen still fades in must not have the old fade hide the panel).
void MainMenu::StartPanelFade(Sequence fade) {
    panelFade_.Stop();
    panelFade_ = StartSequence(std::move(fade));
}

void MainMenu::FadeStep(Image* panel, bool opening, float totaltime) {
    const float step = DeltaTime() / totaltime;
    colorPanelFade.a = std::clamp(colorPanelFade.a + (opening ? -step : step), 0.f, 1.f);
    if (panel) panel->color = colorPanelFade;
}

// A fade of the full-screen panel: opening clears it (then hides it), closing darkens it and
// then loads the current page's scene.
Sequence MainMenu::PanelFadeFunc(Ref<Image> obj1, bool opening, float totaltime) {
    if (obj1) Show(obj1->gameObject(), true);
    co_await Tween(totaltime, GameClock(), Pass::EndOfFrame,
                   [this, obj1, opening, totaltime](TweenStep) { FadeStep(obj1.get(), opening, totaltime); });
    if (opening) {
        if (obj1) Show(obj1->gameObject(), false);
        co_return;
    }
    const int page = levelSelectVal;
    const int scene = page < kPages ? Stages().PageScene(page) : -1;
    if (scene < 0) {
        LogOnce("MainMenu: no scene for page " + std::to_string(page));
        co_return;
    }
    world().Trace("menu_load", {{"page", page}, {"index", scene}});
    world().LoadScene(scene);
    GlobalPrefs().SetInt("levelSelection", page);
}

Sequence MainMenu::NormalFade(Ref<Image> obj1, bool opening, float totaltime, bool disableOBJ) {
    if (obj1) Show(obj1->gameObject(), true);
    co_await Tween(totaltime, GameClock(), Pass::EndOfFrame,
                   [this, obj1, opening, totaltime](TweenStep) { FadeStep(obj1.get(), opening, totaltime); });
    if (disableOBJ && obj1) Show(obj1->gameObject(), false);
}

// true: the title panel with the rig on the title model (first visit of the process);
// false: the title's button, on to the level selection.
void MainMenu::EnableFirstLaunchPanel(bool val) {
    if (val) {
        Show(FirstLaunchPanel.get(), true);
        Show(MainMenuPanel.get(), false);
        SetRigX(kTitleRigX);
        StaticVal::firstLaunch = false;
        world().Trace("menu_panel", {{"panel", "title"}, {"shown", true}});
        return;
    }
    if (leavingTitle_) return; // a second tap while the screen goes dark
    leavingTitle_ = true;
    StartSequence(TransitionCameraFirstLaunch());
}

Sequence MainMenu::TransitionCameraFirstLaunch() {
    StartPanelFade(NormalFade(PanelFade, false, 1, false));
    co_await WaitGame(1);
    Show(HighPolyObj.get(), false);
    Show(FirstLaunchPanel.get(), false);
    Show(MainMenuPanel.get(), true);
    Show(MainLevelSelectionParentModel.get(), true);
    if (levelSelectVal >= 0 && levelSelectVal < int(LevelPref3dModel.size()) &&
        LevelPref3dModel[size_t(levelSelectVal)])
        SetRigX(LevelPref3dModel[size_t(levelSelectVal)]->position().x);
    StartPanelFade(NormalFade(PanelFade, true, 1, true));
    leavingTitle_ = false;
    world().Trace("menu_panel", {{"panel", "title"}, {"shown", false}});
}

void MainMenu::NotFirstLaunch() {
    Show(FirstLaunchPanel.get(), false);
    Show(MainMenuPanel.get(), true);
    Show(MainLevelSelectionParentModel.get(), true);
}

// Cross-fades from the panel that is shown to the other one.
void MainMenu::opensetting() {
    const bool settingsShown = SettingPanel && SettingPanel->activeSelf();
    if (settingsShown) StartSequence(SettingFade(SettingPanel, MainMenuPanel));
    else StartSequence(SettingFade(MainMenuPanel, SettingPanel));
    world().Trace("menu_panel", {{"panel", "settings"}, {"shown", !settingsShown}});
    playClipOnce(0);
}

// The start panel fades out over about 1 s and hides, then the end panel shows and fades in.
Sequence MainMenu::SettingFade(ObjRef start, ObjRef end) {
    float value = 1;
    do {
        value -= DeltaTime();
        if (start)
            if (auto* g = start->Get<CanvasGroup>()) g->SetAlpha(value);
        co_await EndOfFrame();
    } while (value > 0);
    Show(start.get(), false);
    value = 0;
    Show(end.get(), true);
    do {
        value += DeltaTime();
        if (end)
            if (auto* g = end->Get<CanvasGroup>()) g->SetAlpha(value);
        co_await EndOfFrame();
    } while (value < 1);
}

void MainMenu::ChangeMusicVol() {
    if (MusicSource && musicvol) MusicSource->SetVolume(musicvol->value());
}

void MainMenu::ChangeSfxVol() {
    if (SFXSource && sfxvol) SFXSource->SetVolume(sfxvol->value());
}

void MainMenu::SubmitVol() {
    if (musicvol) GlobalPrefs().SetFloat("MusicVol", musicvol->value());
    if (sfxvol) GlobalPrefs().SetFloat("SfxVol", sfxvol->value());
}

// "vibrate" 0 is on, 1 off.
void MainMenu::SetVibrate() {
    const int now = GlobalPrefs().GetInt("vibrate") == 0 ? 1 : 0;
    GlobalPrefs().SetInt("vibrate", now);
    PlaceVibrateKnob(now == 0);
}

void MainMenu::PlaceVibrateKnob(bool on) {
    if (!VibrateOpt) return;
    if (GameObject* knob = VibrateOpt->child(0)) knob->SetLocalPosition(Vec3(on ? 35.f : -35.f, 0, 0));
}

// Opens the credits with their music, or closes them and brings the menu music back.
void MainMenu::opencredit() {
    if (!CreditPanel) return;
    auto playMusic = [this](size_t i) {
        if (!MusicSource || i >= musicclip.size()) return;
        MusicSource->clip = musicclip[i];
        MusicSource->Play();
    };
    const bool open = !CreditPanel->activeSelf();
    if (!open) {
        Show(CreditPanel.get(), false);
        playMusic(0);
        CancelAllScheduled();
    } else {
        Show(CreditPanel.get(), true);
        playMusic(1);
        Schedule("timercloseCredit", kCreditsOpenFor);
    }
    world().Trace("menu_panel", {{"panel", "credits"}, {"shown", open}});
    playClipOnce(0);
}

void MainMenu::timercloseCredit() { opencredit(); }

void MainMenu::OpenLeaderboard() {
    if (LeaderboardPanel && LeaderboardPanel->activeSelf()) {
        Show(LeaderboardPanel.get(), false);
        world().Trace("menu_panel", {{"panel", "leaderboard"}, {"shown", false}});
    }
}

// The link goes to the system browser; the device refuses anything but a plain http(s) address.
void MainMenu::aboutme() {
    const bool opened = Device().OpenURL(aboutLink);
    world().Trace("menu_link", {{"url", aboutLink}, {"opened", opened}});
}

// Leaving keeps the volumes the sliders show, as play does.
void MainMenu::ExitGame() {
    SubmitVol();
    world().Trace("menu_quit");
    Device().Quit();
}

void MainMenu::playClipOnce(int val) {
    if (!SFXSource || val < 0 || val >= int(aclip.size())) return;
    SFXSource->clip = aclip[size_t(val)];
    SFXSource->Play();
}

void MainMenu::SetRigX(float x) {
    Vec3 p = gameObject()->position();
    p.x = x;
    gameObject()->SetPosition(p);
}

void MainMenu::ShowPage(int page) {
    if (page >= 0 && page < int(LevelName.size())) Show(LevelName[size_t(page)].get(), true);
    if (page >= 0 && page < int(LevelPref3dModel.size())) Show(LevelPref3dModel[size_t(page)].get(), true);
}

RF_CLASS(MainMenu) {
    c.Field("savedata", &MainMenu::savedata)
        .Field("SFXSource", &MainMenu::SFXSource)
        .Field("musicclip", &MainMenu::musicclip)
        .Field("MusicSource", &MainMenu::MusicSource)
        .Field("aclip", &MainMenu::aclip)
        .Field("PanelFade", &MainMenu::PanelFade)
        .Field("colorPanelFade", &MainMenu::colorPanelFade)
        .Field("FirstLaunchPanel", &MainMenu::FirstLaunchPanel)
        .Field("MainMenuPanel", &MainMenu::MainMenuPanel)
        .Field("SettingPanel", &MainMenu::SettingPanel)
        .Field("CreditPanel", &MainMenu::CreditPanel)
        .Field("LeaderboardPanel", &MainMenu::LeaderboardPanel)
        .Field("musicvol", &MainMenu::musicvol)
        .Field("sfxvol", &MainMenu::sfxvol)
        .Field("VibrateOpt", &MainMenu::VibrateOpt)
        .Field("HighPolyObj", &MainMenu::HighPolyObj)
        .Field("MainLevelSelectionParentModel", &MainMenu::MainLevelSelectionParentModel)
        .Field("LevelPref3dModel", &MainMenu::LevelPref3dModel)
        .Field("LevelName", &MainMenu::LevelName)
        .Field("LeftButLevelSelect", &MainMenu::LeftButLevelSelect)
        .Field("RightButLevelSelect", &MainMenu::RightButLevelSelect)
        .Field("PlayBut", &MainMenu::PlayBut)
        .Field("leaderboard", &MainMenu::leaderboard)
        .Field("initialUnlockedVal", &MainMenu::initialUnlockedVal)
        .Field("levelSelectVal", &MainMenu::levelSelectVal)
        .Field("CanSelect", &MainMenu::CanSelect)
        .Field("aboutLink", &MainMenu::aboutLink)
        .Op("initialLevelSelection", &MainMenu::initialLevelSelection)
        .Op("LevelSelectButton", &MainMenu::LevelSelectButton)
        .Op("playgame", &MainMenu::playgame)
        .Op("EnableFirstLaunchPanel", &MainMenu::EnableFirstLaunchPanel)
        .Seq("TransitionCameraFirstLaunch", &MainMenu::TransitionCameraFirstLaunch)
        .Op("NotFirstLaunch", &MainMenu::NotFirstLaunch)
        .Op("opensetting", &MainMenu::opensetting)
        .Op("ChangeMusicVol", &MainMenu::ChangeMusicVol)
        .Op("ChangeSfxVol", &MainMenu::ChangeSfxVol)
        .Op("SubmitVol", &MainMenu::SubmitVol)
        .Op("SetVibrate", &MainMenu::SetVibrate)
        .Op("opencredit", &MainMenu::opencredit)
        .Op("timercloseCredit", &MainMenu::timercloseCredit)
        .Op("OpenLeaderboard", &MainMenu::OpenLeaderboard)
        .Op("aboutme", &MainMenu::aboutme)
        .Op("ExitGame", &MainMenu::ExitGame)
        .Op("playClipOnce", &MainMenu::playClipOnce);
}

} // namespace rf
