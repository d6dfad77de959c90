// A menu model that turns by itself about the world's up axis and spins under a finger or the
// mouse held on its collider, easing back to its idle turn after release. Turns are per frame.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class DragAndRotateObjectMenu : public Behaviour {
public:
    static constexpr float kIdleTurn = 0.5f; // degrees a frame
    static constexpr float kEase = 0.05f;    // degrees a frame, per frame, back to the idle turn
    static constexpr float kMaxSpin = 3;     // degrees a frame under a fast swipe

    float f_lastX = 0;   // the negated pointer movement of the previous frame
    float f_difX = 0.5f; // the turn, degrees a frame
    int i_direction = 1; // 1 or -1, the idle turn's direction
    bool touched = false;

    void OnUpdate() override;
    void OnPointerDown() override;
    void OnPointerUp() override;

private:
    void Turn(float degrees);
};

} // namespace rf
