// A second, simpler way to steer a ship: the ship sits on an arm that turns about the stage's
// forward axis between two angle limits, driven by the device's tilt or by the steering axis, and
// the model banks with the turn. It fires from its own bullet pool while "Fire1" is held. It needs
// no skills, health or HUD; a scene uses it by attaching it.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Controller : public Behaviour {
public:
    ObjRef PlayerOBJ;        // the ship model: banks, and bullets start from it; may be empty
    ObjRef playerController; // the arm
    float rotateSpeed = 50;  // degrees a second at full input
    float tiltRange = 30;    // bank of the model at full input, degrees
    bool tiltControls = false;
    float touchSensitivity = 1;
    bool stiffKeyboardInput = false; // raw axis (-1, 0, 1) instead of the smoothed one
    float MaxRot = 0;
    float MinRot = 0;
    float ValRot = 0; // the arm's current angle, degrees
    float rotateDirection = 0;
    bool usingGamepad = false; // once the axis has been used it replaces the tilt for good
    ObjRef Bullet1Parent;
    TemplateRef Bullet1;

    static constexpr int kPoolSize = 100;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void ShootBullet1();
};

} // namespace rf
