// Boss 2's plain bullets.
#include "bosses/boss2/Boss_2_Bullet_1_Script.hpp"

namespace rf {

namespace {
// Flies a bullet forward each frame and deactivates it, which frees it for reuse, at the z bounds
// or on contact with either wall tag.
const TagId kBoltWall = InternTag("Wall");
const TagId kBoltWallBoss3 = InternTag("Wall_Boss3");
} // namespace

void Boss_2_Bullet_1_Script::OnStart() { player = world().FindWithTag("Player"); }

void Boss_2_Bullet_1_Script::OnUpdate() {
    GameObject* self = gameObject();
    if (move) self->Translate(Vec3(0, 0, speed * DeltaTime()), Space::Self);
    if (lockPosToPlayer && player) {
        Vec3 p = self->position();
        // Only the height is copied, after the forward step, so it overrides any vertical travel
        // while x and z keep the flight path. A parked bullet follows the height too.
        p.y = player->position().y;
        self->SetPosition(p);
    }
    if (!move) return; // a parked bullet is never taken back by the bounds
    const float z = self->position().z;
    if (z <= kMinZ || z >= kMaxZ) self->SetActive(false);
}

void Boss_2_Bullet_1_Script::OnContactEnter(GameObject* other) {
    if (other->CompareTag(kBoltWall) || other->CompareTag(kBoltWallBoss3)) gameObject()->SetActive(false);
}

RF_CLASS(Boss_2_Bullet_1_Script) {
    c.Field("speed", &Boss_2_Bullet_1_Script::speed)
        .Field("move", &Boss_2_Bullet_1_Script::move)
        .Field("lockPosToPlayer", &Boss_2_Bullet_1_Script::lockPosToPlayer);
}

} // namespace rf
