// Boss 1's phase-3 throw events.
#include "bosses/boss1/Boss1_Phase3_AnimTrigger.hpp"

#include "bosses/boss1/Boss1_Phase3_Additional_Behav.hpp"
#include "bosses/boss1/Boss1_Throw_Behav.hpp"

namespace rf {

void Boss1_Phase3_AnimTrigger::Ready() {
    if (throwBehav) throwBehav->Ready();
}

// The ship's position is read by the flight started here, so the aim is taken at this event and
// not at Ready.
void Boss1_Phase3_AnimTrigger::Throw() {
    if (throwBehav) throwBehav->Launch(throwBehav->Player.get());
}

// Counts one throw as done. With AmountToShootSpecialBullet at 2, the first call leaves 1 and the
// second reaches 0 and calls DoneShooting, which hands control back to the attack cycle.
void Boss1_Phase3_AnimTrigger::CheckShootAgainOrNot() {
    Boss1_Phase3_Additional_Behav* extra = additionalBehav.get();
    if (!extra) return;
    extra->AmountToShootSpecialBullet -= 1;
    if (extra->AmountToShootSpecialBullet <= 0) extra->DoneShooting();
}

RF_CLASS(Boss1_Phase3_AnimTrigger) {
    c.Field("throwBehav", &Boss1_Phase3_AnimTrigger::throwBehav)
        .Field("additionalBehav", &Boss1_Phase3_AnimTrigger::additionalBehav)
        .Op("Ready", &Boss1_Phase3_AnimTrigger::Ready)
        .Op("Throw", &Boss1_Phase3_AnimTrigger::Throw)
        .Op("CheckShootAgainOrNot", &Boss1_Phase3_AnimTrigger::CheckShootAgainOrNot);
}

} // namespace rf
