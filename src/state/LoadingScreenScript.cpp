// The loading cover.
#include "state/LoadingScreenScript.hpp"

#include "platform/sequence_helpers.hpp"

namespace rf {

// Nothing here ends the cover: it stays up until Play starts the two fades, soundDecrement and
// then soundIncrement.
void LoadingScreenScript::OnEnable() {
    ChangeTextClue();
    // Small but not zero: soundDecrement multiplies the scaled frame time by 800, and at a scale
    // of 0 that product would stay 0 and the fade would never end.
    world().SetTimeScale(0.001f);
    if (AudioSourceBGM) {
        AudioSourceBGM->clip = LoadingScreenBGM;
        AudioSourceBGM->Play();
    }
    if (AudioSourceBoss) {
        // Muted and hidden together; soundIncrement has to undo both before the boss can be heard.
        AudioSourceBoss->mute = true;
        AudioSourceBoss->gameObject()->SetActive(false);
    }
    world().Trace("loading_cover_shown");
}

bool LoadingScreenScript::CoverShown(const World& w) {
    for (GameObject* root : w.roots())
        if (root->activeInHierarchy() && root->GetInChildren<LoadingScreenScript>()) return true;
    return false;
}

void LoadingScreenScript::ChangeTextClue() {
    // With no label or no tips the text stays as it is, and the random index is never drawn from
    // an empty list.
    if (!TextClue || ClueString.empty()) return;
    const int i = GlobalRandom().Range(0, int(ClueString.size()));
    TextClue->text = ClueString[size_t(i)];
}

void LoadingScreenScript::Play() {
    if (AudioSourceSFX) AudioSourceSFX->PlayOneShot(ClickSFX);
    StartSequence(soundDecrement());
}

// Runs at time scale 0.001: frame time x 800 is about 0.8 x real time, so the fade takes about
// 0.625 s of real time at any frame rate.
Sequence LoadingScreenScript::soundDecrement() {
    // The volume falls by each step's clock time, about 0.5 in all, so a tune playing at 0.5 ends
    // near 0.
    co_await Tween(0.5f, GameClock(800), Pass::EndOfFrame, [this](TweenStep s) {
        if (AudioSourceBGM) AudioSourceBGM->SetVolume(AudioSourceBGM->volume - s.dt);
    });
    // Only made transparent: the object stays active because soundIncrement still has to run on
    // it.
    if (auto* cg = gameObject()->Get<CanvasGroup>()) cg->SetAlpha(0);
    StartSequence(soundIncrement());
}

Sequence LoadingScreenScript::soundIncrement() {
    // Restored before the tween below, which uses the plain game clock: at 0.001 its one second
    // would last about 1000 s.
    world().SetTimeScale(1);
    if (AudioSourceBoss) {
        // Active first: a source on a hidden object cannot start, and the boss would stay silent.
        const bool wasActive = AudioSourceBoss->gameObject()->activeInHierarchy();
        AudioSourceBoss->mute = false;
        AudioSourceBoss->gameObject()->SetActive(true);
        // Activation starts the source only if it was hidden and has playOnActivate set. In the
        // other cases it needs this call.
        if (wasActive || !AudioSourceBoss->playOnActivate) AudioSourceBoss->Play(); // else it just started
    }
    if (AudioSourceBGM) {
        AudioSourceBGM->clip = NormalBGM;
        AudioSourceBGM->Play();
    }
    world().Trace("loading_cover_lifted");
    // The volume climbs by clock time until it reaches the player's setting: from 0.1 to a target
    // of 0.6 takes about half a second. The setting is read at each step, so a change made during
    // the fade still counts.
    co_await Tween(1, GameClock(), Pass::EndOfFrame, [this](TweenStep s) {
        const float target = GlobalPrefs().GetFloat("MusicVol");
        if (AudioSourceBGM && AudioSourceBGM->volume < target) AudioSourceBGM->SetVolume(AudioSourceBGM->volume + s.dt);
    });
    gameObject()->SetActive(false);
}

RF_CLASS(LoadingScreenScript) {
    c.Field("AudioSourceBGM", &LoadingScreenScript::AudioSourceBGM)
        .Field("AudioSourceSFX", &LoadingScreenScript::AudioSourceSFX)
        .Field("AudioSourceBoss", &LoadingScreenScript::AudioSourceBoss)
        .Field("NormalBGM", &LoadingScreenScript::NormalBGM)
        .Field("LoadingScreenBGM", &LoadingScreenScript::LoadingScreenBGM)
        .Field("ClickSFX", &LoadingScreenScript::ClickSFX)
        .Field("TextClue", &LoadingScreenScript::TextClue)
        .Field("ClueString", &LoadingScreenScript::ClueString)
        .Op("Play", &LoadingScreenScript::Play)
        .Op("ChangeTextClue", &LoadingScreenScript::ChangeTextClue)
        .Seq("soundDecrement", &LoadingScreenScript::soundDecrement)
        .Seq("soundIncrement", &LoadingScreenScript::soundIncrement);
}

} // namespace rf
