// The menu model's spin.
#include "menus/DragAndRotateObjectMenu.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

void DragAndRotateObjectMenu::OnUpdate() {
    if (!touched) {
        // settles between 0.5 and 0.55 degrees a frame
        if (f_difX > kIdleTurn) f_difX -= kEase;
        if (f_difX < kIdleTurn) f_difX += kEase;
        Turn(f_difX * float(i_direction));
        return;
    }
    const float move = GlobalInput().MouseX();
    // a flick turns at most kMaxSpin a frame, and stays at that speed until release
    if (f_difX < kMaxSpin) f_difX = std::min(std::fabs(f_lastX - move), kMaxSpin);
    else f_difX = kMaxSpin;
    if (f_lastX < move) {
        i_direction = -1;
        Turn(-f_difX);
    } else if (f_lastX > move) {
        i_direction = 1;
        Turn(f_difX);
    }
    f_lastX = -move;
}

void DragAndRotateObjectMenu::OnPointerDown() { touched = true; }
void DragAndRotateObjectMenu::OnPointerUp() {
    touched = false;
    world().Trace("menu_model_released", {{"direction", i_direction}, {"turn", f_difX}});
}

void DragAndRotateObjectMenu::Turn(float degrees) { gameObject()->RotateAxis(Vec3(0, 1, 0), degrees, Space::World); }

RF_CLASS(DragAndRotateObjectMenu) {
    c.Field("f_lastX", &DragAndRotateObjectMenu::f_lastX)
        .Field("f_difX", &DragAndRotateObjectMenu::f_difX)
        .Field("i_direction", &DragAndRotateObjectMenu::i_direction)
        .Field("touched", &DragAndRotateObjectMenu::touched);
}

} // namespace rf
