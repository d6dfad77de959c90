// The phase camera's roll and shake.
#include "player/CamScript.hpp"

namespace rf {

// Rolls the camera toward the ship every frame and lays a short shake over it as a sequence.
// OnUpdate leaves the roll in rotZ, and CamShake builds its angles around that value. Sequences
// waiting for the next frame resume after the per-frame hooks, so a shake overrides that frame's
// roll, and the next roll blends on from the shaken rotation.
void CamScript::OnStart() {
    if (GameObject* first = gameObject()->child(0))
        if (auto* src = first->Get<AudioSource>()) src->SetVolume(GlobalPrefs().GetFloat("SfxVol"));
}

void CamScript::OnUpdate() {
    if (!JustRotate || !player) return;
    GameObject* cam = gameObject();
    // top from the ship toward the ring's centre on the forward axis
    const Vec3 up = -player->position();
    // Comparing bits means a reused result equals a recomputed one. A new target also drops the
    // blend, which was made toward the old one.
    if (!kept_.valid || !SameBits(up, kept_.up)) {
        kept_.target = LookRotation(Vec3(0, 0, 1), up);
        kept_.up = up;
        kept_.valid = true;
        kept_.blendValid = false;
    }
    const Quat from = cam->rotation();
    const float t = DeltaTime() * speedrotate;
    if (!kept_.blendValid || !SameBits(from, kept_.from) || !SameBits(t, kept_.t)) {
        kept_.blended = Slerp(from, kept_.target, t);
        kept_.from = from;
        kept_.t = t;
        kept_.blendValid = true;
    }
    cam->SetRotation(kept_.blended);
    const Vec3 e = cam->eulerAngles();
    cam->SetRotation(EulerToQuat(Vec3(0, e.y, e.z), kept_.axes)); // no pitch: SetEulerAngles
    rotZ = cam->eulerAngles().z;
}

void CamScript::UseCamShake() {
    world().Trace("cam_shake");
    StartSequence(CamShake());
}

Sequence CamScript::CamShake() {
    float duration = 0.015f;
    for (bool first = true;; first = false) {
        // Each frame shrinks duration by the factor 1 - dt, so falling from 0.015 to 0.01 takes
        // about 0.4 seconds.
        if (!first && duration <= 0.01f) {
            gameObject()->SetLocalEulerAngles(JustRotate ? Vec3(0, 0, rotZ) : Vec3(0));
            co_return;
        }
        Vec3 offset = GlobalRandom().InsideUnitSphere() * 0.7f;
        offset.z = JustRotate ? rotZ : 0.f;
        gameObject()->SetLocalEulerAngles(offset);
        duration = Lerp(duration, 0.f, DeltaTime());
        co_await NextFrame();
    }
}

RF_CLASS(CamScript) {
    c.Field("player", &CamScript::player)
        .Field("speedrotate", &CamScript::speedrotate)
        .Field("JustRotate", &CamScript::JustRotate)
        .Op("UseCamShake", &CamScript::UseCamShake)
        .Seq("CamShake", &CamScript::CamShake);
}

} // namespace rf
