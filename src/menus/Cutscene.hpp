// The operations a scripted scene's animation timeline calls: its sounds, the road speed, and
// the closing fade that returns to the main menu.
#pragma once

#include "platform/platform.hpp"

#include <vector>

namespace rf {

class Cutscene : public Behaviour {
public:
    Ref<AudioSource> source;
    Ref<Image> panel; // full-screen, faded in at the end
    std::vector<ClipRef> audioClip;

    void OnCreate() override;

    void PlaySFX(int val);
    void SlowDown(float val);
    void ClosePanel();
    Sequence CanvasFadeIn(Ref<Image> image);

private:
    bool closing_ = false;
};

} // namespace rf
