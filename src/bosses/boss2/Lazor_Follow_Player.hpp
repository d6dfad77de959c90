// Turns its object, smoothly, to face a target: the ship by default, or a point the scene names
// (boss 2's laser follows the heading its sweep moves).
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Lazor_Follow_Player : public Behaviour {
public:
    float rotationSpeed = 0; // share of the remaining turn per second (clamped to a whole turn a frame)
    ObjRef target;

    void OnStart() override;
    void OnUpdate() override;

private:
    Quat neededRotation{1, 0, 0, 0};
    Quat interpolatedRotation{1, 0, 0, 0};
};

} // namespace rf
