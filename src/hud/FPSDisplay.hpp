// The frame-rate overlay: smoothed frame time and frame rate in the top-left corner.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class FPSDisplay : public Behaviour {
public:
    float deltaTime = 0; // smoothed real frame time, seconds

    void OnUpdate() override;
    void OnLabelGui() override;

    // "16.7 ms (60 fps)"
    static std::string Format(float deltaTime);

private:
    // The text last shown and the frame time it was made from: formatted again only on a change.
    std::string shown_;
    float shownDt_ = -1;
};

} // namespace rf
