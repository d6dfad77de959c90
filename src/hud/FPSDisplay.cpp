// The frame-rate overlay.
#include "hud/FPSDisplay.hpp"

#include <cstdio>

namespace rf {

bool FPSDisplay::Shown() { return GlobalPrefs().GetInt("showFps", 0) != 0; }

// The preference may have changed while this object was disabled, so each enable reads it afresh
// for the label.
void FPSDisplay::OnEnable() { ShowState(); }

void FPSDisplay::Toggle() {
    GlobalPrefs().SetInt("showFps", Shown() ? 0 : 1);
    ShowState();
}

void FPSDisplay::ShowState() {
    if (!stateLabel) return;
    if (Text* t = stateLabel->Get<Text>()) t->text = Shown() ? "ON" : "OFF";
}

// Real time, so a paused game (time scale 0) still shows how fast it draws.
void FPSDisplay::OnUpdate() {
    // Closes a tenth of the gap each frame, so a single slow frame moves the reading little; from
    // 0, a first frame of 20 ms gives 2 ms.
    deltaTime += (Time().unscaledDeltaTime - deltaTime) * 0.1f;
    if (GlobalInput().GetButtonDown("FrameRate")) Toggle();
}

std::string FPSDisplay::Format(float dt) {
    // A smoothed time still at 0 reads as 0 fps instead of dividing by zero.
    const double fps = dt > 0 ? 1.0 / double(dt) : 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", double(dt) * 1000.0, fps);
    return buf;
}

void FPSDisplay::OnLabelGui() {
    if (!Shown()) return;
    const int w = Device().ScreenWidth();
    const int h = Device().ScreenHeight();
    // Text size is 2% of the screen height in whole pixels: 1080 gives 21.
    const int size = h * 2 / 100;
    if (deltaTime != shownDt_ || shown_.empty()) {
        shown_ = Format(deltaTime);
        shownDt_ = deltaTime;
    }
    GuiLabel(0, 0, float(w), float(size), shown_, size, Color{1, 1, 1, 1});
}

RF_CLASS(FPSDisplay) {
    c.Field("deltaTime", &FPSDisplay::deltaTime)
        .Field("stateLabel", &FPSDisplay::stateLabel)
        .Op("Toggle", &FPSDisplay::Toggle);
}

} // namespace rf
