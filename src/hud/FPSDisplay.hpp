// The frame-rate overlay: smoothed frame time and frame rate in the top-left corner. Off until the
// player switches it on (F3, or the switch in the menu's settings); the choice is kept as the
// preference "showFps", so every scene with an overlay follows it.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class FPSDisplay : public Behaviour {
public:
    float deltaTime = 0; // smoothed real frame time, seconds
    ObjRef stateLabel;   // optional: a text that reads ON or OFF (the settings switch)

    void OnEnable() override;
    void OnUpdate() override;
    void OnLabelGui() override;

    // Flips the preference (the settings switch's click and F3).
    void Toggle();
    static bool Shown();

    // "16.7 ms (60 fps)"
    static std::string Format(float deltaTime);

private:
    void ShowState();
    // The text last shown and the frame time it was made from: formatted again only on a change.
    std::string shown_;
    float shownDt_ = -1;
};

} // namespace rf
