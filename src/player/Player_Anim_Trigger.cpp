// Timed self-disable of effects.
#include "player/Player_Anim_Trigger.hpp"

namespace rf {

// Schedules the switch-off by name at each enabling, so the string must match the operation
// registered below. The delay counts game time.
void Player_Anim_Trigger::OnEnable() {
    if (timerDead > 0) Schedule("DisableThisObject", timerDead);
}

void Player_Anim_Trigger::DisableThisObject() { gameObject()->SetActive(false); }

RF_CLASS(Player_Anim_Trigger) {
    c.Field("timerDead", &Player_Anim_Trigger::timerDead)
        .Op("DisableThisObject", &Player_Anim_Trigger::DisableThisObject);
}

} // namespace rf
