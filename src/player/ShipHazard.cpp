// Hazards that the ship does not switch off.
#include "player/ShipHazard.hpp"

namespace rf {

bool IsLaserHazard(const GameObject* other) {
    if (!other) return false;
    return other->name() == "Laser" || other->Get<LaserHazard>() != nullptr;
}

RF_CLASS(LaserHazard) {}

} // namespace rf
