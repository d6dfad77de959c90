// A bullet of boss 3's gun.
#include "bosses/boss3/Boss_3_Bullet.hpp"

namespace rf {

namespace {
// The bullet moves itself and, when done, switches itself off rather than being destroyed, so the
// gun can find it inactive in its pool and fire it again.
const TagId kWall = InternTag("Wall");
const TagId kWallBoss3 = InternTag("Wall_Boss3");
} // namespace

void Boss_3_Bullet::OnUpdate() {
    GameObject* o = gameObject();
    o->Translate(Vec3(0, 0, speed * DeltaTime()));
    const float z = o->position().z;
    // Both limits count as outside: with the defaults, z = -15 or z = 100 already ends the flight.
    if (z <= minZ || z >= maxZ) o->SetActive(false);
}

void Boss_3_Bullet::OnContactEnter(GameObject* other) {
    if (other->CompareTag(kWall) || other->CompareTag(kWallBoss3)) gameObject()->SetActive(false);
}

RF_CLASS(Boss_3_Bullet) {
    c.Field("speed", &Boss_3_Bullet::speed).Field("minZ", &Boss_3_Bullet::minZ).Field("maxZ", &Boss_3_Bullet::maxZ);
}

} // namespace rf
