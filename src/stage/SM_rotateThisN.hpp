// Turns its object at a constant rate about its own axes.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class SM_rotateThisN : public Behaviour {
public:
    float rotationSpeedX = 90, rotationSpeedY = 0, rotationSpeedZ = 0; // degrees per second

    void OnUpdate() override;
};

} // namespace rf
