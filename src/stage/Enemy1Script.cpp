// A single minor craft: it is its own pooled object.
#include "stage/Enemy1Script.hpp"

namespace rf {

RF_CLASS(Enemy1Script) { c.Op("DisableOBJ", &Enemy1Script::DisableOBJ); }

} // namespace rf
