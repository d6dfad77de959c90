// A spinning pillar.
#include "stage/PillarSpinScript.hpp"

namespace rf {

void PillarSpinScript::OnCreate() {
    for (GameObject* c : gameObject()->children()) parts_.emplace_back(c);
}

void PillarSpinScript::OnEnable() {
    const int z = GlobalRandom().Range(0, 360);
    gameObject()->SetEulerAngles(Vec3(0, 0, float(z)));
}

// RotateAxis(forward, kRate * dt, Space::World), with the frame's turn kept while the frame time is.
void PillarSpinScript::OnUpdate() {
    const float deg = kRate * DeltaTime();
    if (!spinKept_ || !SameBits(deg, spinDeg_)) {
        spin_ = AngleAxis(deg, Vec3(0, 0, 1));
        spinDeg_ = deg;
        spinKept_ = true;
    }
    GameObject* o = gameObject();
    o->SetRotation(spin_ * o->rotation());
}

RF_CLASS(PillarSpinScript) {
    c.Field("randomRotation", &PillarSpinScript::randomRotation).Field("SpinRight", &PillarSpinScript::SpinRight);
}

} // namespace rf
