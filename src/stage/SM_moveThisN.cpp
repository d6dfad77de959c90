// A constant mover.
#include "stage/SM_moveThisN.hpp"

namespace rf {

// Scales the per-axis speeds by the frame time, so the distance covered does not depend on the
// frame rate; the flag picks the axes the step follows.
void SM_moveThisN::OnUpdate() {
    const Vec3 v = Vec3(translationSpeedX, translationSpeedY, translationSpeedZ) * DeltaTime();
    gameObject()->Translate(v, local ? Space::Self : Space::World);
}

RF_CLASS(SM_moveThisN) {
    c.Field("translationSpeedX", &SM_moveThisN::translationSpeedX)
        .Field("translationSpeedY", &SM_moveThisN::translationSpeedY)
        .Field("translationSpeedZ", &SM_moveThisN::translationSpeedZ)
        .Field("local", &SM_moveThisN::local);
}

} // namespace rf
