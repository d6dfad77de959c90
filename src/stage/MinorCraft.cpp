// What single and wave craft share.
#include "stage/MinorCraft.hpp"

#include "state/StaticVal.hpp"

namespace rf {

namespace {
// Moves a craft's carrier at road speed and handles its one-hit destruction. A hit swaps the model
// (child 0) for the blast (child 1), and the carrier is switched off after kWreckTime; enabling
// the craft restores model and collider for reuse.
const TagId kPlayerBullet = InternTag("BulletNormal");
} // namespace

void MinorCraft::OnEnable() {
    if (auto* col = gameObject()->Get<Collider>()) col->SetEnabled(true);
    if (GameObject* model = gameObject()->child(0)) model->SetActive(true);
}

void MinorCraft::OnUpdate() {
    GameObject* carrier = Carrier();
    if (!carrier) return;
    carrier->Translate(Vec3(0, 0, -StaticVal::RoadSpeed * DeltaTime()));
    if (carrier->localPosition().z <= kGoneZ) carrier->SetActive(false);
}

void MinorCraft::OnContactEnter(GameObject* other) {
    if (!other->CompareTag(kPlayerBullet)) return;
    other->SetActive(false);
    if (GameObject* model = gameObject()->child(0)) model->SetActive(false);
    if (GameObject* blast = gameObject()->child(1)) {
        blast->SetActive(true);
        if (auto* fx = blast->Get<ParticleSystem>()) fx->Play();
    }
    // Without its collider the wreck cannot use up further bullets or schedule a second switch-off
    // while the blast plays.
    if (auto* col = gameObject()->Get<Collider>()) col->SetEnabled(false);
    world().Trace("craft_down", {{"craft", gameObject()->name()}});
    Schedule("DisableOBJ", kWreckTime);
}

void MinorCraft::DisableOBJ() {
    if (GameObject* carrier = Carrier()) carrier->SetActive(false);
}

} // namespace rf
