// The laser's aim.
#include "bosses/boss2/Lazor_Follow_Player.hpp"

namespace rf {

// Keeps its object turning towards target, which is looked up once by the "Player" tag when the
// scene has set none.
void Lazor_Follow_Player::OnStart() {
    if (!target) target = world().FindWithTag("Player");
}

void Lazor_Follow_Player::OnUpdate() {
    if (!target) return;
    GameObject* self = gameObject();
    neededRotation = LookRotation(target->position() - self->position(), Vec3(0, 1, 0));
    // A rotationSpeed of 2 and a 0.02 s frame cover 0.04 of the remaining turn, so the motion
    // slows as it closes in.
    interpolatedRotation = Slerp(self->rotation(), neededRotation, rotationSpeed * DeltaTime());
    self->SetRotation(interpolatedRotation);
}

RF_CLASS(Lazor_Follow_Player) {
    c.Field("rotationSpeed", &Lazor_Follow_Player::rotationSpeed).Field("target", &Lazor_Follow_Player::target);
}

} // namespace rf
