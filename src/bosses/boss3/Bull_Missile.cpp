// The homing missile.
#include "bosses/boss3/Bull_Missile.hpp"

namespace rf {

// Moves first, along the heading set in the previous frame, and turns afterwards; without a target
// it flies straight on.
void Bull_Missile::OnUpdate() {
    GameObject* self = gameObject();
    const float dt = DeltaTime();
    self->Translate(Vec3(0, 0, speed * dt));
    if (!target) return;
    neededRotation = LookRotation(target->position() - self->position());
    // At rotationSpeed 5 and 60 frames a second, each frame makes 5/60, about 8 percent, of the
    // remaining turn.
    interpolatedRotation = Slerp(self->rotation(), neededRotation, rotationSpeed * dt);
    self->SetRotation(interpolatedRotation);
}

RF_CLASS(Bull_Missile) {
    c.Field("target", &Bull_Missile::target)
        .Field("speed", &Bull_Missile::speed)
        .Field("rotationSpeed", &Bull_Missile::rotationSpeed);
}

} // namespace rf
