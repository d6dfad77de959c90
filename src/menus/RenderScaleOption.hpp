// The settings switch for the share of the frame the 3D scene is drawn at: AUTO (no preference:
// the window's own choice, the full size on a graphics card and less on a software rasteriser),
// then 100%, 75% and 50%, and round again. The choice is the preference "renderScale", which the
// window reads every frame, so it shows at once; the interface stays at full size whatever it is.
#pragma once

#include "platform/platform.hpp"

#include <string>

namespace rf {

class RenderScaleOption : public Behaviour {
public:
    ObjRef stateLabel; // a text that reads the current choice

    void OnEnable() override;
    // To the next choice (the switch's click).
    void Cycle();
    // What the label reads for the preference as it stands: "AUTO", "100%", "75%", "50%".
    static std::string StateText();

private:
    void ShowState();
};

} // namespace rf
