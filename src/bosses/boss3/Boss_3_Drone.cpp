// Boss 3's ground drone.
#include "bosses/boss3/Boss_3_Drone.hpp"

#include "bosses/boss3/Boss_3_Phase_2_Behav.hpp"
#include "platform/sequence_helpers.hpp"
#include "player/BulletBehav.hpp"
#include "state/StaticVal.hpp"

#include <charconv>

namespace rf {

namespace {
// The drone slides out to startPos and sets ready; from then on it walks, fires and takes hits
// until its counter runs out, and Dead sends it back to rest. The walking direction and the number
// of standing drones live in bossBehav, so one drone's turn or defeat changes how the other walks.
// Firing goes from Shoot through the delayed EnableShoot, which draws a pattern by weight, and
// Shoot(false) undoes both steps.
const TagId kPlayerBullet = InternTag("BulletNormal");
} // namespace

void Boss_3_Drone::OnStart() {
    if (bossBehav) health = bossBehav->droneHealth;
    healthCounter_ = health;
    const std::string& n = gameObject()->name();
    // Only leading digits are read: "2" or "2 left" gives 2. A name that starts otherwise leaves
    // the ID at 0, and goalPos then keeps its scene value.
    std::from_chars(n.data(), n.data() + n.size(), droneID_);
    // Must be read before the first move out, since this is the place a beaten drone returns to.
    resetPos_ = gameObject()->localPosition();
    if (droneID_ == 2) goalPos = Vec3(-1, startPos.y, startPos.z);
    else if (droneID_ == 1) goalPos = Vec3(1, startPos.y, startPos.z);
    alonePos1_ = Vec3(-5, startPos.y, startPos.z);
    alonePos2_ = Vec3(5, startPos.y, startPos.z);
}

Sequence Boss_3_Drone::MoveTo(Vec3 goal) {
    // the step grows with the time since the start: slow off the mark, fast at the end
    co_await Tween(kMoveTime, GameClock(), Pass::EndOfFrame, [this, goal](TweenStep s) {
        GameObject* o = gameObject();
        // The third argument caps the step of a single call: 1 s after the start it is at most 0.5
        // units.
        o->SetLocalPosition(MoveTowards(o->localPosition(), goal, s.elapsed / 2));
    });
}

void Boss_3_Drone::MoveToPosFunc() { StartSequence(MoveToPos()); }

Sequence Boss_3_Drone::MoveToPos() {
    if (GameObject* look = gameObject()->child(0)) look->SetActive(true);
    co_await MoveTo(startPos);
    // Set only after the whole move, so the drone can't be hit or told to fire on the way out.
    ready = true;
}

void Boss_3_Drone::OnUpdate() {
    if (!ready || !bossBehav || !bossBehav->droneMove) return;
    Boss_3_Phase_2_Behav& boss = *bossBehav;
    Vec3 target;
    // With both drones up, each walks between startPos and its own goalPos; a lone one sweeps from
    // x = -5 to x = 5. For other counts it stands still.
    if (boss.droneCounter == 2) target = boss.droneToGoal ? goalPos : startPos;
    else if (boss.droneCounter == 1) target = boss.droneToGoal ? alonePos1_ : alonePos2_;
    else return;
    GameObject* o = gameObject();
    // The exact comparison relies on MoveTowards landing on the target itself instead of stopping
    // just short of it.
    if (o->localPosition() == target) {
        boss.droneToGoal = !boss.droneToGoal; // both drones turn together
        return;
    }
    o->SetLocalPosition(MoveTowards(o->localPosition(), target, speed * DeltaTime()));
}

void Boss_3_Drone::Shoot(bool val) {
    // Shoot(true) on a drone that is not ready falls through to the stopping branch below.
    if (ready && val) {
        if (anim) anim->SetBool("shoot", true);
        Schedule("EnableShoot", kShootDelay);
        return;
    }
    if (anim) anim->SetBool("shoot", false);
    for (auto& c : shootType)
        if (c) {
            c->StopShoot();
            c->gameObject()->SetActive(false);
        }
    // Without this, a pattern still waiting out kShootDelay would start after the stop.
    CancelScheduled("EnableShoot");
}

void Boss_3_Drone::EnableShoot() {
    // The shorter list sets the limit, so a pattern without a weight is never drawn.
    const size_t n = std::min(shootType.size(), shootWeight.size());
    sumWeight_ = 0;
    for (size_t i = 0; i < n; ++i) sumWeight_ += shootWeight[i];
    randWeight_ = GlobalRandom().Range(1, sumWeight_);
    for (size_t i = 0; i < n; ++i) {
        // The roll is used up weight by weight, and the pattern that brings it to 0 or below wins.
        // With weights 3 and 2, a roll of 4 leaves 1 after the first and -1 after the second, so
        // pattern 1 fires.
        randWeight_ -= shootWeight[i];
        if (randWeight_ > 0) continue;
        if (ShotController* c = shootType[i].get()) {
            c->gameObject()->SetActive(true);
            c->StartShoot();
            world().Trace("drone_pattern", {{"drone", droneID_}, {"pattern", int(i)}});
        }
        return;
    }
}

void Boss_3_Drone::OnContactEnter(GameObject* other) {
    if (!ready || !other->CompareTag(kPlayerBullet)) return;
    if (auto* b = other->Get<BulletBehav>()) b->PlayHitParticle();
    other->SetActive(false);
    // The fraction of cpd is dropped before the 1 is added: a cpd of 2.5 takes 3, and a cpd of 0
    // still takes 1.
    healthCounter_ -= int(StaticVal::cpd) + 1;
    world().Trace("drone_hit", {{"drone", droneID_}, {"health", healthCounter_}});
    if (healthCounter_ > 0) return;
    if (bossBehav) {
        // Lowered here and not in Dead, so a direct call of Dead leaves the boss's count as it
        // was. The remaining drone changes to the lone walk at its next update.
        bossBehav->droneCounter -= 1;
        if (bossBehav->droneCounter <= 0) bossBehav->CancelAllShooting();
    }
    Dead();
}

void Boss_3_Drone::Dead() {
    Shoot(false);
    if (anim) anim->SetTrigger("damage");
    Shoot(false);
    healthCounter_ = health; // whole again for the next cycle
    // Cleared before the way back, so bullets no longer count and OnUpdate does not pull the drone
    // away from its resting place.
    ready = false;
    world().Trace("drone_beaten", {{"drone", droneID_}});
    MoveBackToPosFunc();
}

void Boss_3_Drone::MoveBackToPosFunc() { StartSequence(MoveBackToPos()); }

// Leaves ready false; only another MoveToPos brings the drone back into the fight.
Sequence Boss_3_Drone::MoveBackToPos() { co_await MoveTo(resetPos_); }

RF_CLASS(Boss_3_Drone) {
    c.Field("bossBehav", &Boss_3_Drone::bossBehav)
        .Field("anim", &Boss_3_Drone::anim)
        .Field("ready", &Boss_3_Drone::ready)
        .Field("speed", &Boss_3_Drone::speed)
        .Field("health", &Boss_3_Drone::health)
        .Field("shootType", &Boss_3_Drone::shootType)
        .Field("shootWeight", &Boss_3_Drone::shootWeight)
        .Field("startPos", &Boss_3_Drone::startPos)
        .Field("goalPos", &Boss_3_Drone::goalPos)
        .Field("startMove", &Boss_3_Drone::startMove)
        .Op("MoveToPosFunc", &Boss_3_Drone::MoveToPosFunc)
        .Op("Shoot", &Boss_3_Drone::Shoot)
        .Op("EnableShoot", &Boss_3_Drone::EnableShoot)
        .Op("Dead", &Boss_3_Drone::Dead)
        .Op("MoveBackToPosFunc", &Boss_3_Drone::MoveBackToPosFunc)
        .Seq("MoveToPos", &Boss_3_Drone::MoveToPos)
        .Seq("MoveBackToPos", &Boss_3_Drone::MoveBackToPos);
}

} // namespace rf
