// A constant spinner.
#include "stage/SM_rotateThisN.hpp"

namespace rf {

// Scales the three rates by the frame time: at the default 90 about x, a 0.02 s frame turns the
// object 1.8 degrees.
void SM_rotateThisN::OnUpdate() {
    gameObject()->Rotate(Vec3(rotationSpeedX, rotationSpeedY, rotationSpeedZ) * DeltaTime(), Space::Self);
}

RF_CLASS(SM_rotateThisN) {
    c.Field("rotationSpeedX", &SM_rotateThisN::rotationSpeedX)
        .Field("rotationSpeedY", &SM_rotateThisN::rotationSpeedY)
        .Field("rotationSpeedZ", &SM_rotateThisN::rotationSpeedZ);
}

} // namespace rf
