// Boss 1's phase-2 explosion events.
#include "bosses/boss1/Boss1_Phase2_AnimTrigger.hpp"

#include "bosses/boss1/Boss_1_Alpha_Behav.hpp"

namespace rf {

// Plays a chain of two blasts from one call: the upper blast's sequence hides it and calls
// EnableExplosionDown with the same index, and a second sequence hides the lower one, about 1 s
// after the first call. Each Enable method checks the index against its own list, and
// EnableExplosionDown can also be called alone for just the lower blast.
void Boss1_Phase2_AnimTrigger::EnableExplosion(int i) {
    if (i < 0 || i >= int(ExplostionUpList.size())) return;
    if (bossbehave) bossbehave->PlayExplosion();
    // An empty slot shows nothing, but its sound still plays and the lower blast still follows.
    if (ExplostionUpList[size_t(i)]) ExplostionUpList[size_t(i)]->SetActive(true);
    StartSequence(delayDisableExplision(i));
}

Sequence Boss1_Phase2_AnimTrigger::delayDisableExplision(int i) {
    co_await WaitGame(kShowTime);
    if (ExplostionUpList[size_t(i)]) ExplostionUpList[size_t(i)]->SetActive(false);
    EnableExplosionDown(i);
}

void Boss1_Phase2_AnimTrigger::EnableExplosionDown(int i) {
    // The lower list may be shorter: with 3 upper and 2 lower blasts, index 2 ends after the upper
    // one.
    if (i < 0 || i >= int(ExplosionDownList.size())) return;
    if (bossbehave) bossbehave->PlayExplosion();
    if (ExplosionDownList[size_t(i)]) ExplosionDownList[size_t(i)]->SetActive(true);
    StartSequence(delayDisableDownExplision(i));
}

Sequence Boss1_Phase2_AnimTrigger::delayDisableDownExplision(int i) {
    co_await WaitGame(kShowTime);
    if (ExplosionDownList[size_t(i)]) ExplosionDownList[size_t(i)]->SetActive(false);
}

RF_CLASS(Boss1_Phase2_AnimTrigger) {
    c.Field("bossbehave", &Boss1_Phase2_AnimTrigger::bossbehave)
        .Field("ExplostionUpList", &Boss1_Phase2_AnimTrigger::ExplostionUpList)
        .Field("ExplosionDownList", &Boss1_Phase2_AnimTrigger::ExplosionDownList)
        .Op("EnableExplosion", &Boss1_Phase2_AnimTrigger::EnableExplosion)
        .Op("EnableExplosionDown", &Boss1_Phase2_AnimTrigger::EnableExplosionDown)
        .Seq("delayDisableExplision", &Boss1_Phase2_AnimTrigger::delayDisableExplision)
        .Seq("delayDisableDownExplision", &Boss1_Phase2_AnimTrigger::delayDisableDownExplision);
}

} // namespace rf
