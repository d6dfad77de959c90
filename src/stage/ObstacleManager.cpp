// Boss 3's obstacle rows.
#include "stage/ObstacleManager.hpp"

namespace rf {

// Sends obstacle rows on a repeating beat between startAttack and stopAttack. The rows are this
// object's children, and each beat switches on the first inactive one, so a row can come again
// once it has been switched off.
void ObstacleManager::startAttack(int interval) {
    if (interval <= 0) {
        LogOnce("ObstacleManager on '" + gameObject()->name() + "': an interval of 0 or less sends no rows");
        return;
    }
    ScheduleRepeating("RepeatSpawn", 1.f, float(interval));
}

// Ends only the beat; rows already out stay active.
void ObstacleManager::stopAttack() { CancelAllScheduled(); }

void ObstacleManager::RepeatSpawn() {
    // Child order decides: with rows 0 and 2 inactive, row 0 goes.
    for (GameObject* row : gameObject()->children())
        if (!row->activeSelf()) {
            row->SetActive(true);
            world().Trace("obstacle_row", {{"row", row->name()}});
            return;
        }
    // every row is still out: this beat sends none
}

RF_CLASS(ObstacleManager) {
    c.Field("minAppear", &ObstacleManager::minAppear)
        .Field("maxAppear", &ObstacleManager::maxAppear)
        .Field("flat", &ObstacleManager::flat)
        .Field("maxInterlude", &ObstacleManager::maxInterlude)
        .Field("minHide", &ObstacleManager::minHide)
        .Op("startAttack", &ObstacleManager::startAttack)
        .Op("stopAttack", &ObstacleManager::stopAttack)
        .Op("RepeatSpawn", &ObstacleManager::RepeatSpawn);
}

} // namespace rf
