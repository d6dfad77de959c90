// The tunnel transition piece.
#include "stage/TunnelTransitionScript.hpp"

#include "state/StaticVal.hpp"

namespace rf {

void TunnelTransitionScript::OnUpdate() {
    GameObject* o = gameObject();
    o->Translate(Vec3(0, 0, -StaticVal::RoadSpeed / 2 * DeltaTime()), Space::Self);
    if (o->position().z <= kGoneZ) {
        o->SetActive(false);
        o->SetPosition(kParked); // ready for the next use
    }
}

RF_CLASS(TunnelTransitionScript) {}

} // namespace rf
