// Boss 1's simple action picker.
#include "bosses/boss1/Boss1_AI_Behav.hpp"

#include "bosses/boss1/Boss1_Shoot_Behav.hpp"
#include "bosses/boss1/Boss1_Throw_Behav.hpp"

namespace rf {

// Runs a loop of timed calls: RandomAction starts the throw animation and plans a throw 3 s later,
// and each throw or shot uses up one of amountDoAction. The call that finds none left makes no
// attack; it draws a new count and plans the next RandomAction 5 s on.
void Boss1_AI_Behav::OnStart() {
    anim = gameObject()->Get<Animator>();
    Schedule("RandomAction", 5.f);
}

void Boss1_AI_Behav::RandomAction() {
    // This plans a single throw, and throwStone plans no other, so the rest of the count waits for
    // calls from outside.
    Schedule("throwStone", 3.f);
    if (anim) anim->SetBool("ThrowObj", true);
}

void Boss1_AI_Behav::throwStone() {
    // Throws and shots share one count: at 3, three calls attack and the fourth resets.
    if (amountDoAction <= 0) {
        ResetEverything();
        return;
    }
    amountDoAction -= 1;
    if (ThrowScript) ThrowScript->Launch(Player.get());
}

void Boss1_AI_Behav::shotBullet_1() {
    if (amountDoAction <= 0) {
        ResetEverything();
        return;
    }
    amountDoAction -= 1;
    if (ShootScript) ShootScript->SpawnBullet();
}

void Boss1_AI_Behav::ResetEverything() {
    // The upper bound is left out, so the next round has 1 to 3 actions.
    amountDoAction = GlobalRandom().Range(1, 4);
    DoAction = true;
    if (anim) {
        anim->SetBool("ShootBullet_1", false);
        anim->SetBool("ThrowObj", false);
    }
    Schedule("RandomAction", 5.f);
}

RF_CLASS(Boss1_AI_Behav) {
    c.Field("anim", &Boss1_AI_Behav::anim)
        .Field("Player", &Boss1_AI_Behav::Player)
        .Field("PlayerTargetPath", &Boss1_AI_Behav::PlayerTargetPath)
        .Field("ThrowScript", &Boss1_AI_Behav::ThrowScript)
        .Field("ShootScript", &Boss1_AI_Behav::ShootScript)
        .Field("amountDoAction", &Boss1_AI_Behav::amountDoAction)
        .Field("DoAction", &Boss1_AI_Behav::DoAction)
        .Op("RandomAction", &Boss1_AI_Behav::RandomAction)
        .Op("throwStone", &Boss1_AI_Behav::throwStone)
        .Op("shotBullet_1", &Boss1_AI_Behav::shotBullet_1)
        .Op("ResetEverything", &Boss1_AI_Behav::ResetEverything);
}

} // namespace rf
