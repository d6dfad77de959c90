// A homing missile: flies along its own forward and turns toward its target by a share of the
// remaining turn each second, so a target behind it makes a wide arc that a ship can slip out of.
// It has no life of its own: its collider and tag decide what it hits and when it goes.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Bull_Missile : public Behaviour {
public:
    ObjRef target;           // must be set; the missile does not look for one
    float speed = 10;        // units per second
    float rotationSpeed = 5; // share of the remaining turn made per second
    Quat neededRotation{1, 0, 0, 0};
    Quat interpolatedRotation{1, 0, 0, 0};

    void OnUpdate() override;
};

} // namespace rf
