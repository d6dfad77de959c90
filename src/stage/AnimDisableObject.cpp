// A timed switch-off.
#include "stage/AnimDisableObject.hpp"

namespace rf {

// Rolls the object to a random angle if autorotate is set, then switches objToDisable off after
// delay seconds; unless DisableOnEnable is set, enabling does neither.
void AnimDisableObject::OnEnable() {
    if (!DisableOnEnable) return;
    if (autorotate) {
        const Vec3 e = gameObject()->eulerAngles();
        // The upper bound is exclusive, so z becomes a whole degree from 0 to 359; x and y stay as
        // they were.
        const int z = GlobalRandom().Range(0, 360);
        gameObject()->SetEulerAngles(Vec3(e.x, e.y, float(z)));
    }
    Schedule("AnimDoneDisable", delay);
}

void AnimDisableObject::AnimDoneDisable() {
    if (objToDisable) objToDisable->SetActive(false);
}

RF_CLASS(AnimDisableObject) {
    c.Field("objToDisable", &AnimDisableObject::objToDisable)
        .Field("autorotate", &AnimDisableObject::autorotate)
        .Field("DisableOnEnable", &AnimDisableObject::DisableOnEnable)
        .Field("delay", &AnimDisableObject::delay)
        .Op("AnimDoneDisable", &AnimDisableObject::AnimDoneDisable);
}

} // namespace rf
