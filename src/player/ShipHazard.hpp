// A hazard that stays where it is when it touches the ship: a boss's laser beam or column. The
// ship still takes the hit (the hazard's tag decides the damage), but it switches the hazard off
// only when it is a bullet. Lasers carry this component in their templates, whatever their
// objects are named.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class LaserHazard : public Behaviour {};

// True for an object the ship must leave alone after a hit: one that carries LaserHazard, or one
// named "Laser" (the older convention, still used by scenes built by hand).
bool IsLaserHazard(const GameObject* other);

} // namespace rf
