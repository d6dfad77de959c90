// A timed switch-off for effect objects, with a random spin about the object's forward axis each
// time it shows.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class AnimDisableObject : public Behaviour {
public:
    ObjRef objToDisable;
    bool autorotate = true;
    bool DisableOnEnable = false;
    float delay = 0;

    void OnEnable() override;
    void AnimDoneDisable();
};

} // namespace rf
