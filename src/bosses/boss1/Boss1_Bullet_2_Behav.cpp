// Boss 1's laser columns.
#include "bosses/boss1/Boss1_Bullet_2_Behav.hpp"

namespace rf {

// Copies the followed object's world x and y each frame and holds z at 10.5; with nothing to
// follow, it stays put.
void Boss1_Bullet_2_Behav::OnUpdate() {
    if (!objToFollow) return;
    const Vec3 p = objToFollow->position();
    gameObject()->SetPosition(Vec3(p.x, p.y, kDepth));
}

RF_CLASS(Boss1_Bullet_2_Behav) {
    c.Field("objToFollow", &Boss1_Bullet_2_Behav::objToFollow).Field("ZPos", &Boss1_Bullet_2_Behav::ZPos);
}

} // namespace rf
