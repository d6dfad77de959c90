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

private:
    // Pure results kept from the last frame while their inputs keep their bits: the turn toward the
    // ship, the blend toward it and the single-axis turns of the unpitched angles.
    struct Kept {
        Vec3 up{0};
        Quat target{1, 0, 0, 0};
        Quat from{1, 0, 0, 0};
        float t = 0;
        Quat blended{1, 0, 0, 0};
        bool valid = false, blendValid = false;
        EulerTurnCache axes;
    };
    Kept kept_;
};

} // namespace rf
