// The in-game HUD.
#include "hud/Ingame_UI.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "hud/Stat_Up_Script.hpp"
#include "platform/sequence_helpers.hpp"
#include "platform/ui_focus.hpp"
#include "player/Player_Audio.hpp"
#include "state/LoadingScreenScript.hpp"
#include "state/SaveDataScript.hpp"
#include "state/Stage.hpp"
#include "state/StaticVal.hpp"
#include "state/_GameManager.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace rf {

// ---- start of the scene ----

void Ingame_UI::OnCreate() {
    const auto& pads = GlobalInput().ControllerNames();
    if (!pads.empty()) {
        if (gamepadname) gamepadname->text = pads[0];
        // a named controller replaces the on-screen stick and buttons
        if (ControlUI) ControlUI->SetActive(pads[0].empty());
    }
    const StageEntry& stage = CurrentStage();
    if (PauseBut && stage.IsTutorial()) PauseBut->SetActive(false);
    if (BossName && stage.IsPhase())
        if (const std::string_view name = StageTable::Boss(stage.boss).name; !name.empty())
            BossName->text = std::string(name);
    EnableTransitionTableToOpening();
}

void Ingame_UI::OnStart() {
    // Setting a slider runs its binding, so the sources follow the stored volumes too.
    if (MusicVolSlider) MusicVolSlider->SetValue(GlobalPrefs().GetFloat("MusicVol"));
    if (SFXVolSlider) SFXVolSlider->SetValue(GlobalPrefs().GetFloat("SfxVol"));
    if (MusicSource) MusicSource->SetVolume(GlobalPrefs().GetFloat("MusicVol"));
}

// The pause key (not in the tutorial, which teaches with the clock stopped itself): Escape (a
// controller's Start) pauses and a second press resumes, from the sound panel too. While paused,
// back (a controller's east button) resumes as well, unless a panel over the pause took it (the
// sound panel goes back to the pause panel first).
void Ingame_UI::OnUpdate() {
    const Input& in = GlobalInput();
    const bool pressed = in.GetButtonDown("Escape") || (paused_ && in.GetButtonDown(kNavCancel));
    if (!pressed || world().focus().backTaken() || CurrentStage().IsTutorial() || !PausePanel) return;
    if (paused_) Unpause();
    else Pause();
}

// The HUD's pause button, for touch: the same pause as the key.
void Ingame_UI::PauseGame() {
    if (!paused_ && PausePanel && !CurrentStage().IsTutorial()) Pause();
}

// Behind the loading cover the phase has not begun (its button starts it), and behind the lose
// and result panels it is over: a pause there would only let the clock run again on resume.
bool Ingame_UI::PauseRefused() const {
    if (LosePanel && LosePanel->activeInHierarchy()) return true;
    if (GameOverPanel && GameOverPanel->activeInHierarchy()) return true;
    return LoadingScreenScript::CoverShown(world());
}

// Remembers the time scale it stops (1, or 0.2 in the last phase's slow motion) for the resume.
void Ingame_UI::Pause() {
    if (PauseRefused()) return;
    paused_ = true;
    scaleBeforePause_ = world().time().timeScale;
    PausePanel->SetActive(true);
    world().SetTimeScale(0);
    world().Trace("paused");
}

void Ingame_UI::Unpause() {
    paused_ = false;
    if (PausePanel) PausePanel->SetActive(false);
    if (SoundPanel) SoundPanel->SetActive(false);
    world().SetTimeScale(scaleBeforePause_);
    world().Trace("unpaused");
}

// ---- the transition curtain ----

void Ingame_UI::EnableTransitionTableToOpening() {
    if (TransitionPanel) {
        TransitionPanel->gameObject()->SetActive(true);
        TransitionPanel->SetBool("Close", false);
    }
    Schedule("DisableTransitionTableToOpening", 3.f);
}

void Ingame_UI::DisableTransitionTableToOpening() {
    if (TransitionPanel) TransitionPanel->gameObject()->SetActive(false);
}

// Stays shown until the next scene replaces this one.
void Ingame_UI::EnableTransitionTableToClose() {
    ++closeRequests;
    if (TransitionPanel) {
        TransitionPanel->SetBool("Close", true);
        TransitionPanel->gameObject()->SetActive(true);
    }
    world().Trace("curtain_close");
}

// ---- pause, sound and leaving ----

void Ingame_UI::StoreVolumes() {
    if (MusicVolSlider) GlobalPrefs().SetFloat("MusicVol", MusicVolSlider->value());
    if (SFXVolSlider) GlobalPrefs().SetFloat("SfxVol", SFXVolSlider->value());
}

void Ingame_UI::Resume() {
    if (PausePanel) PausePanel->SetActive(false);
    world().SetTimeScale(paused_ ? scaleBeforePause_ : 1.f);
    paused_ = false;
    StoreVolumes();
}

void Ingame_UI::BackToMenu() {
    world().SetTimeScale(1);
    world().LoadScene(Stages().MenuScene());
    StoreVolumes();
}

// The current boss again from its first phase.
void Ingame_UI::Replay() {
    StaticVal::resetStaticVal();
    world().SetTimeScale(1);
    const StageEntry& stage = CurrentStage();
    if (stage.IsPhase()) world().LoadScene(Stages().FirstScene(stage.boss));
    StaticVal::spawnBuilding = true;
}

void Ingame_UI::SoundSetting() {
    if (!SoundPanel) return;
    const bool soundShown = SoundPanel->activeSelf();
    if (PausePanel) PausePanel->SetActive(soundShown);
    SoundPanel->SetActive(!soundShown);
}

// Neither slider stores anything: Resume and BackToMenu do.
void Ingame_UI::MusicVolSliderMethod() {
    if (MusicSource && MusicVolSlider) MusicSource->SetVolume(MusicVolSlider->value());
}

void Ingame_UI::SFXVolSliderMethod() {
    if (!SFXVolSlider) return;
    const float v = SFXVolSlider->value();
    if (PlayerAudio) PlayerAudio->SetAudioSFXVol(v);
    if (BossAudio) BossAudio->SetAudioSFXVol(v);
}

void Ingame_UI::ResetLevel() { world().LoadScene(Stages().TutorialScene()); }

void Ingame_UI::NextBoss() {
    if (GameObject* gm = world().Find("GameManager"))
        if (auto* flow = gm->Get<_GameManager>()) flow->StartLoadSceneEndBoss();
}

// ---- cooldown fills ----

Image* Ingame_UI::CooldownImage(Cooldown which) const {
    return which == Cooldown::Dash ? Dash_CD.get() : Shield_CD.get();
}

void Ingame_UI::CooldownBegan(Cooldown which) {
    if (Image* cd = CooldownImage(which)) cd->gameObject()->SetActive(true);
}

// Two shield cooldowns at once both lower the same fill.
void Ingame_UI::CooldownStep(Cooldown which, float share) {
    if (Image* cd = CooldownImage(which)) cd->SetFillAmount(cd->fillAmount() - share);
}

// Run out or cancelled: hidden, and full again for the next use.
void Ingame_UI::CooldownEnded(Cooldown which) {
    Image* cd = CooldownImage(which);
    if (!cd) return;
    cd->gameObject()->SetActive(false);
    cd->SetFillAmount(1);
}

// ---- indicator flashes ----

void Ingame_UI::SetLook(const std::vector<SpriteRef>& sprites) {
    for (size_t i = 0; i < IndicatorOBJ.size() && i < sprites.size(); ++i)
        if (IndicatorOBJ[i]) IndicatorOBJ[i]->sprite = sprites[i];
}

void Ingame_UI::SetLookOf(const std::string& val) {
    if (val == "shield") SetLook(ShieldIndicator);
    else if (val == "hit") SetLook(GetHitIndicator);
}

void Ingame_UI::ShowIndicatorChildren(bool on) {
    for (auto& img : IndicatorOBJ)
        if (img)
            if (GameObject* c = img->gameObject()->child(0)) c->SetActive(on);
}

void Ingame_UI::initialIndicatorAppearRepeat(std::string val) { SetLookOf(val); }

Sequence Ingame_UI::indicatorAppear(std::string val, int amountrepeat, float delay) {
    for (int i = 0; i < amountrepeat; ++i) {
        SetLookOf(val);
        co_await WaitGame(delay);
        SetLook(NormalIndicator);
        co_await WaitGame(delay);
    }
}

Sequence Ingame_UI::initialIndicatorAppearOnce(std::string val, float delay) {
    if (val == "shield") {
        SetLook(ShieldIndicator);
    } else if (val == "hit") {
        SetLook(GetHitIndicator);
        ShowIndicatorChildren(true);
    }
    co_await WaitGame(delay);
    SetLook(NormalIndicator);
    ShowIndicatorChildren(false);
}

// ---- the health panel's tilt ----

// Called every frame with the steering axis: leans up to about 5 degrees toward the steering
// side at 30 degrees a second, and settles back to level inside a dead band of 0.5 degrees.
void Ingame_UI::rotateUI(float RotateTo) {
    if (!HealthPanel) return;
    float z = HealthPanel->localEulerAngles().z;
    if (z > 180) z -= 360;
    angle = z;
    const float step = DeltaTime() * 30;
    if (RotateTo < 0) {
        if (angle < 5) HealthPanel->Rotate(Vec3(0, 0, step));
    } else if (RotateTo > 0) {
        if (angle > -5) HealthPanel->Rotate(Vec3(0, 0, -step));
    } else if (angle > 0.5f) {
        HealthPanel->Rotate(Vec3(0, 0, -step));
    } else if (angle < -0.5f) {
        HealthPanel->Rotate(Vec3(0, 0, step));
    } else {
        HealthPanel->SetLocalRotation(Quat(1, 0, 0, 0));
    }
}

// ---- phase time, end of phase, result and lose panels ----

void Ingame_UI::DisableAllUnecessaryUIWhenEndPhase() {
    if (ControlUI)
        if (GameObject* layer = ControlUI->parent()) layer->SetActive(false);
}

// Called once a second with the phase score: the minutes are counted here, not derived.
void Ingame_UI::UpdateTime(int score) {
    second = score % 60;
    if (second == 0) ++minute;
    if (SecondText) SecondText->text = (second <= 9 ? "0" : "") + std::to_string(second);
    if (MinuteText) MinuteText->text = std::to_string(minute);
}

std::string Ingame_UI::FormatPhaseTime(int v) {
    if (v < 10) return "0'0" + std::to_string(v) + "''";
    if (v < 60) return "0'" + std::to_string(v) + "''";
    const int s = v % 60;
    return std::to_string(v / 60) + (s < 10 ? "'0" : "'") + std::to_string(s) + "''";
}

void Ingame_UI::LevelFinish() {
    if (GameOverPanel) GameOverPanel->SetActive(true);
    if (saveData) {
        const auto& scores = saveData->customData.scorePhase;
        for (size_t i = 0; i < 3; ++i) {
            // saturated: a record may hold times near INT_MAX
            totalTime = int(std::clamp<int64_t>(int64_t(totalTime) + scores[i], INT_MIN, INT_MAX));
            if (i < PhaseScoreText.size() && PhaseScoreText[i]) PhaseScoreText[i]->text = FormatPhaseTime(scores[i]);
        }
    }
    if (TotalPhaseScore) TotalPhaseScore->text = FormatPhaseTime(totalTime);
    // the menu then opens on the next boss, or stays on the last
    if (const int page = Stages().PageAfter(CurrentStage()); page >= 0) GlobalPrefs().SetInt("levelSelection", page);
    world().Trace("result_panel", {{"total", totalTime}});
}

void Ingame_UI::LevelEnd() {
    if (LosePanel) LosePanel->SetActive(true);
    world().Trace("lose_panel");
}

// ---- the control layer ----

void Ingame_UI::EnableCanvas() {
    GameObject* layer = gameObject()->child(0);
    auto* cg = layer ? layer->Get<CanvasGroup>() : nullptr;
    if (!cg) {
        LogOnce("Ingame_UI: the canvas's first child has no panel group to fade in");
        return;
    }
    StartSequence(CanvasFadeIn(cg));
}

// Alpha rises from where the scene left it (0) over 1 s; touches are taken from half way.
Sequence Ingame_UI::CanvasFadeIn(Ref<CanvasGroup> cg) {
    const float length = 1;
    co_await Tween(length, GameClock(), Pass::EndOfFrame, [cg, length](TweenStep s) {
        if (!cg) return false;
        cg->SetAlpha(cg->alpha + s.dt / length);
        if (cg->alpha >= 0.5f) cg->interactable = true;
        return true;
    });
}

// ---- the stat-up choice ----

void Ingame_UI::OpenStatUp() {
    if (!StatUpPanel) return;
    ++statUpOpened;
    if (GameObject* choice = StatUpPanel->child(0)) choice->SetActive(true);
    if (auto* s = StatUpPanel->Get<Stat_Up_Script>()) s->StartTimer();
    world().Trace("statup_opened");
}

RF_CLASS(Ingame_UI) {
    c.Field("HealthPanel", &Ingame_UI::HealthPanel)
        .Field("LosePanel", &Ingame_UI::LosePanel)
        .Field("ControlUI", &Ingame_UI::ControlUI)
        .Field("PausePanel", &Ingame_UI::PausePanel)
        .Field("GameOverPanel", &Ingame_UI::GameOverPanel)
        .Field("StatUpPanel", &Ingame_UI::StatUpPanel)
        .Field("SoundPanel", &Ingame_UI::SoundPanel)
        .Field("TransitionPanel", &Ingame_UI::TransitionPanel)
        .Field("Shield_CD", &Ingame_UI::Shield_CD)
        .Field("Dash_CD", &Ingame_UI::Dash_CD)
        .Field("gamepadname", &Ingame_UI::gamepadname)
        .Field("IndicatorOBJ", &Ingame_UI::IndicatorOBJ)
        .Field("NormalIndicator", &Ingame_UI::NormalIndicator)
        .Field("GetHitIndicator", &Ingame_UI::GetHitIndicator)
        .Field("ShieldIndicator", &Ingame_UI::ShieldIndicator)
        .Field("SecondText", &Ingame_UI::SecondText)
        .Field("MinuteText", &Ingame_UI::MinuteText)
        .Field("second", &Ingame_UI::second)
        .Field("minute", &Ingame_UI::minute)
        .Field("MusicVolSlider", &Ingame_UI::MusicVolSlider)
        .Field("SFXVolSlider", &Ingame_UI::SFXVolSlider)
        .Field("saveData", &Ingame_UI::saveData)
        .Field("PlayerAudio", &Ingame_UI::PlayerAudio)
        .Field("BossAudio", &Ingame_UI::BossAudio)
        .Field("MusicSource", &Ingame_UI::MusicSource)
        .Field("PhaseScoreText", &Ingame_UI::PhaseScoreText)
        .Field("TotalPhaseScore", &Ingame_UI::TotalPhaseScore)
        .Field("totalTime", &Ingame_UI::totalTime)
        .Field("angle", &Ingame_UI::angle)
        .Field("PauseBut", &Ingame_UI::PauseBut)
        .Field("BossName", &Ingame_UI::BossName)
        .Op("EnableTransitionTableToOpening", &Ingame_UI::EnableTransitionTableToOpening)
        .Op("DisableTransitionTableToOpening", &Ingame_UI::DisableTransitionTableToOpening)
        .Op("EnableTransitionTableToClose", &Ingame_UI::EnableTransitionTableToClose)
        .Op("Resume", &Ingame_UI::Resume)
        .Op("PauseGame", &Ingame_UI::PauseGame)
        .Op("BackToMenu", &Ingame_UI::BackToMenu)
        .Op("Replay", &Ingame_UI::Replay)
        .Op("SoundSetting", &Ingame_UI::SoundSetting)
        .Op("initialIndicatorAppearRepeat", &Ingame_UI::initialIndicatorAppearRepeat)
        .Op("MusicVolSliderMethod", &Ingame_UI::MusicVolSliderMethod)
        .Op("SFXVolSliderMethod", &Ingame_UI::SFXVolSliderMethod)
        .Op("rotateUI", &Ingame_UI::rotateUI)
        .Op("DisableAllUnecessaryUIWhenEndPhase", &Ingame_UI::DisableAllUnecessaryUIWhenEndPhase)
        .Op("ResetLevel", &Ingame_UI::ResetLevel)
        .Op("NextBoss", &Ingame_UI::NextBoss)
        .Op("UpdateTime", &Ingame_UI::UpdateTime)
        .Op("LevelFinish", &Ingame_UI::LevelFinish)
        .Op("LevelEnd", &Ingame_UI::LevelEnd)
        .Op("EnableCanvas", &Ingame_UI::EnableCanvas)
        .Op("OpenStatUp", &Ingame_UI::OpenStatUp);
}

} // namespace rf
