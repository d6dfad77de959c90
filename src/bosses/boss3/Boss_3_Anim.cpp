// Boss 3's animation events.
#include "bosses/boss3/Boss_3_Anim.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"

namespace rf {

namespace {
// A clip calls the two handlers with an index into animObj. Both fetch the object through Effect,
// so an index out of range or an empty slot is quietly ignored, and both can impose the forced
// rotation.
constexpr int kExplosionClip = 3;
constexpr int kExplosionEndClip = 4;
} // namespace

GameObject* Boss_3_Anim::Effect(int i) const {
    if (i < 0 || i >= int(animObj.size())) return nullptr;
    return animObj[size_t(i)].get();
}

void Boss_3_Anim::EnableAnimOBJ(int i) {
    GameObject* o = Effect(i);
    if (!o) return;
    o->SetActive(true);
    // Applied at each event, so a turn the effect picked up from its parent since the last one is
    // overwritten.
    if (forceRotate) o->SetRotation(EulerToQuat(forceRotateEuler));
    if (!bossaud) return;
    // The sound goes by the object's name, not its index, so reordering animObj keeps the sounds
    // right but renaming an effect silences it.
    if (o->name() == "explosion") bossaud->PlayOnce(kExplosionClip);
    else if (o->name() == "explosionEND") bossaud->PlayOnce(kExplosionEndClip);
}

void Boss_3_Anim::DisableAnimOBJ(int i) {
    GameObject* o = Effect(i);
    if (!o) return;
    o->SetActive(false);
    if (forceRotate) o->SetRotation(EulerToQuat(forceRotateEuler));
}

RF_CLASS(Boss_3_Anim) {
    c.Field("bossaud", &Boss_3_Anim::bossaud)
        .Field("animObj", &Boss_3_Anim::animObj)
        .Field("forceRotate", &Boss_3_Anim::forceRotate)
        .Field("forceRotateEuler", &Boss_3_Anim::forceRotateEuler)
        .Field("playAudio", &Boss_3_Anim::playAudio)
        .Op("EnableAnimOBJ", &Boss_3_Anim::EnableAnimOBJ)
        .Op("DisableAnimOBJ", &Boss_3_Anim::DisableAnimOBJ);
}

} // namespace rf
