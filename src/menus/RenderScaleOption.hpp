// The settings switch for the share of the frame the 3D scene is drawn at: 100%, 75% and 50%, and
// round again, starting from the device's default while there is no preference. The choice is the
// preference "renderScale", which the window reads every frame, so it shows at once; the interface
// stays at full size whatever it is.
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
    // What the label reads for the preference as it stands: "100%", "75%", "50%" (or what was
    // stored by hand, rounded to a whole percent).
    static std::string StateText();

private:
    void ShowState();
};

} // namespace rf
