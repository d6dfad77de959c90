// The cutscene's operations.
#include "menus/Cutscene.hpp"

#include "platform/sequence_helpers.hpp"
#include "state/Stage.hpp"
#include "state/StaticVal.hpp"

namespace rf {

void Cutscene::OnCreate() {
    if (source) source->SetVolume(GlobalPrefs().GetFloat("MusicVol"));
}

void Cutscene::PlaySFX(int val) {
    if (!source || val < 0 || val >= int(audioClip.size())) {
        LogOnce("Cutscene: no sound " + std::to_string(val) + " to play");
        return;
    }
    source->PlayOneShot(audioClip[size_t(val)]);
}

void Cutscene::SlowDown(float val) { StaticVal::RoadSpeed = val; }

// The timeline may call this more than once; the menu is loaded once.
void Cutscene::ClosePanel() {
    if (closing_) return;
    closing_ = true;
    StartSequence(CanvasFadeIn(panel));
}

// The panel darkens over 1 s; 1 s later the main menu loads.
Sequence Cutscene::CanvasFadeIn(Ref<Image> image) {
    if (image) image->gameObject()->SetActive(true);
    Color c = image ? image->color : Color{0, 0, 0, 0};
    const float length = 1;
    co_await Tween(length, GameClock(), Pass::EndOfFrame, [&c, image, length](TweenStep s) {
        c.a = std::min(1.f, c.a + s.dt / length);
        if (image) image->color = c;
    });
    co_await WaitGame(1);
    world().LoadScene(Stages().MenuScene());
}

RF_CLASS(Cutscene) {
    c.Field("source", &Cutscene::source)
        .Field("panel", &Cutscene::panel)
        .Field("audioClip", &Cutscene::audioClip)
        .Op("PlaySFX", &Cutscene::PlaySFX)
        .Op("SlowDown", &Cutscene::SlowDown)
        .Op("ClosePanel", &Cutscene::ClosePanel);
}

} // namespace rf
