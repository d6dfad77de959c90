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

void PillarSpinScript::OnUpdate() { gameObject()->RotateAxis(Vec3(0, 0, 1), kRate * DeltaTime(), Space::World); }

RF_CLASS(PillarSpinScript) {
    c.Field("randomRotation", &PillarSpinScript::randomRotation).Field("SpinRight", &PillarSpinScript::SpinRight);
}

} // namespace rf
