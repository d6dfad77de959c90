// Boss 1's phase-1 explosion events.
#include "bosses/boss1/Boss1_Phase1_AnimTrigger.hpp"

#include "bosses/boss1/Boss_1_Alpha_Behav.hpp"

namespace rf {

// Shows blast i and starts a separate sequence to hide it again, so blasts with different numbers
// can overlap; an index outside the list does nothing.
void Boss1_Phase1_AnimTrigger::EnableExplosion(int i) {
    if (i < 0 || i >= int(ExplostionList.size())) return;
    if (ExplostionList[size_t(i)]) ExplostionList[size_t(i)]->SetActive(true);
    StartSequence(delayDisableExplision(i));
    if (bossbehav) bossbehav->PlayExplosion();
}

Sequence Boss1_Phase1_AnimTrigger::delayDisableExplision(int i) {
    co_await WaitGame(kShowTime);
    // EnableExplosion checked the range of i before starting this sequence; a caller that starts
    // it by name must pass a valid index itself.
    if (ExplostionList[size_t(i)]) ExplostionList[size_t(i)]->SetActive(false);
}

RF_CLASS(Boss1_Phase1_AnimTrigger) {
    c.Field("bossbehav", &Boss1_Phase1_AnimTrigger::bossbehav)
        .Field("ExplostionList", &Boss1_Phase1_AnimTrigger::ExplostionList)
        .Op("EnableExplosion", &Boss1_Phase1_AnimTrigger::EnableExplosion)
        .Seq("delayDisableExplision", &Boss1_Phase1_AnimTrigger::delayDisableExplision);
}

} // namespace rf
