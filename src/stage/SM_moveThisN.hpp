// Moves its object at a constant speed, in its own axes or the world's.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class SM_moveThisN : public Behaviour {
public:
    float translationSpeedX = 0, translationSpeedY = 1, translationSpeedZ = 0; // units per second
    bool local = true;

    void OnUpdate() override;
};

} // namespace rf
