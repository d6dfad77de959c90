// The phase camera: rolls about the stage's forward axis so that its top always points from the
// ship toward the ring's centre (the ship keeps its place on screen and the world turns around it),
// shakes briefly when the ship is hit, and sets the effects volume of a source it carries.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class CamScript : public Behaviour {
public:
    ObjRef player;          // the ship
    float speedrotate = 20; // roll speed, a factor of the frame time
    bool JustRotate = true; // the roll is on
    float rotZ = 0;         // roll angle after the last frame's roll; the shake keeps it

    void OnStart() override;
    void OnUpdate() override;
    void UseCamShake();
    Sequence CamShake();
};

} // namespace rf
