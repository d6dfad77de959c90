// A wave craft: it rides in an animated container (its parent), which travels and is pooled.
#include "stage/Enemy2Script.hpp"

namespace rf {

RF_CLASS(Enemy2Script) { c.Op("DisableOBJ", &Enemy2Script::DisableOBJ); }

} // namespace rf
