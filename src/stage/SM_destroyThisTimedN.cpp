// Destroys its object after a time.
#include "stage/SM_destroyThisTimedN.hpp"

namespace rf {

void SM_destroyThisTimedN::OnStart() { world().Destroy(gameObject(), destroyTime); }

RF_CLASS(SM_destroyThisTimedN) { c.Field("destroyTime", &SM_destroyThisTimedN::destroyTime); }

} // namespace rf
