// Boss 2's first-phase animation events.
#include "bosses/boss2/Boss_2_Phase_1_Anim_Trigger.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"

namespace rf {

// Answers the clips' calls by switching listed objects on and off: the blast plays its sound,
// shows the explosion and hides the body, while the intro pieces are toggled as one group. Nothing
// here undoes the blast: the hidden body parts stay inactive until other code turns them on.
void Boss_2_Phase_1_Anim_Trigger::EnableExplosion() {
    // the boss's sound player sits on the boss object's parent
    GameObject* parent = gameObject()->parent();
    if (auto* audio = parent ? parent->Get<Boss1_Audio>() : nullptr) audio->PlayOnce(4);
    if (explosion) explosion->SetActive(true);
    for (const ObjRef& o : meshDisable)
        if (o) o->SetActive(false);
}

void Boss_2_Phase_1_Anim_Trigger::EnableChild() {
    // Empty slots are skipped, so one unassigned piece does not keep the rest from appearing.
    for (const ObjRef& o : AllChildIntro)
        if (o) o->SetActive(true);
}

void Boss_2_Phase_1_Anim_Trigger::disableChild() {
    for (const ObjRef& o : AllChildIntro)
        if (o) o->SetActive(false);
}

RF_CLASS(Boss_2_Phase_1_Anim_Trigger) {
    c.Field("explosion", &Boss_2_Phase_1_Anim_Trigger::explosion)
        .Field("meshDisable", &Boss_2_Phase_1_Anim_Trigger::meshDisable)
        .Field("AllChildIntro", &Boss_2_Phase_1_Anim_Trigger::AllChildIntro)
        .Op("EnableExplosion", &Boss_2_Phase_1_Anim_Trigger::EnableExplosion)
        .Op("EnableChild", &Boss_2_Phase_1_Anim_Trigger::EnableChild)
        .Op("disableChild", &Boss_2_Phase_1_Anim_Trigger::disableChild);
}

} // namespace rf
