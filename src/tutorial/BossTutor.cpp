// The practice boss and its hazards.
#include "tutorial/BossTutor.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "platform/sequence_helpers.hpp"
#include "player/BulletBehav.hpp"
#include "player/Player_Controller.hpp"
#include "player/Player_Skill.hpp"
#include "player/Player_Stats.hpp"
#include "tutorial/TutorialManager.hpp"

#include <cmath>

namespace rf {

namespace {
const TagId kBullet = InternTag("BulletNormal");
const TagId kReturned = InternTag("PlayerBulletSuccessParry");
const TagId kPlayer = InternTag("Player");

// Empty references are skipped, so a list set in the scene may have gaps.
void SetAll(const std::vector<ObjRef>& objs, bool on) {
    for (const ObjRef& o : objs)
        if (o) o->SetActive(on);
}

// The ship's model is its first child: hidden, the ship reads as caught.
GameObject* ShipModel(GameObject* ship) { return ship ? ship->child(0) : nullptr; }
// False also when there is no ship or no model. The hazards test this so that a ship already
// caught is not caught again.
bool ShipShown(GameObject* ship) {
    GameObject* m = ShipModel(ship);
    return m && m->activeSelf();
}
} // namespace

// ---- BossTutorBehav ----

void BossTutorBehav::OnUpdate() {
    if (!move) return;
    GameObject* self = gameObject();
    const Vec3 p = self->position();
    // Any movedir other than 1 means the negative side. Height and depth are kept.
    const Vec3 goal(movedir == 1 ? kWanderX : -kWanderX, p.y, p.z);
    // MoveTowards does not overshoot, so a boss that reaches its side waits there until the next
    // pick. The step is scaled by frame time to keep the speed even.
    self->SetPosition(MoveTowards(p, goal, kWanderSpeed * DeltaTime()));
}

// Picks a side now and again every 1.5 s.
void BossTutorBehav::moveEnabler() {
    move = true;
    movedir = GlobalRandom().Range(0, 2);
    world().Trace("tutorial_boss_wander", {{"toward", movedir == 1 ? kWanderX : -kWanderX}});
    // Reschedules itself without end; moveDisabler is what breaks the chain.
    Schedule("moveEnabler", kWanderPeriod);
}

void BossTutorBehav::moveDisabler() {
    movedir = 0;
    // Without this a pending moveEnabler would set the boss wandering again within 1.5 s. It drops
    // everything scheduled on this behaviour, not just the wander.
    CancelAllScheduled();
    move = false;
}

void BossTutorBehav::posReset() {
    GameObject* self = gameObject();
    const Vec3 p = self->position();
    // Centres the boss sideways only. It does not stop the wander: while `move` is set, the next
    // update carries the boss off again.
    self->SetPosition(Vec3(0, p.y, p.z));
}

void BossTutorBehav::EnableDashLaser() {
    if (DashLaser) DashLaser->SetActive(true);
}
void BossTutorBehav::DisableDashLaser() {
    if (DashLaser) DashLaser->SetActive(false);
}
void BossTutorBehav::EnableShieldLaser() {
    if (ShieldLaser) ShieldLaser->SetActive(true);
}
// The same list serves DisableLimb and EnableLimb, so the parts hidden by one are those the other
// brings back.
void BossTutorBehav::DisableLimb() { SetAll(thingsToDisableWhenShieldLaser, false); }
void BossTutorBehav::EnableLimb() { SetAll(thingsToDisableWhenShieldLaser, true); }

void BossTutorBehav::EnableExplosion(int disablemesh) {
    // Stops the wander first, so the boss stays where it blows up.
    moveDisabler();
    if (bossaud) bossaud->PlayOnce(2, 3);
    if (Boss1DeadExplosion) {
        Boss1DeadExplosion->SetActive(false); // a fresh burst each time
        Boss1DeadExplosion->SetActive(true);
    }
    // Only 0 hides the body; any other value plays the burst and leaves the boss visible.
    // enableMesh brings it back.
    if (disablemesh == 0 && allMesh) allMesh->SetActive(false);
}

void BossTutorBehav::enableMesh() {
    if (allMesh) allMesh->SetActive(true);
}
// Called from the damage detector when a returned throw breaks the shield at stage 21.
void BossTutorBehav::disableShieldOBJfunc() { SetAll(disableShieldOBJ, false); }
void BossTutorBehav::enableShieldOBJfunc() { SetAll(disableShieldOBJ, true); }

RF_CLASS(BossTutorBehav) {
    c.Field("move", &BossTutorBehav::move)
        .Field("movedir", &BossTutorBehav::movedir)
        .Field("bossaud", &BossTutorBehav::bossaud)
        .Field("DashLaser", &BossTutorBehav::DashLaser)
        .Field("ShieldLaser", &BossTutorBehav::ShieldLaser)
        .Field("allMesh", &BossTutorBehav::allMesh)
        .Field("thingsToDisableWhenShieldLaser", &BossTutorBehav::thingsToDisableWhenShieldLaser)
        .Field("disableShieldOBJ", &BossTutorBehav::disableShieldOBJ)
        .Field("Boss1DeadExplosion", &BossTutorBehav::Boss1DeadExplosion)
        .Op("moveEnabler", &BossTutorBehav::moveEnabler)
        .Op("moveDisabler", &BossTutorBehav::moveDisabler)
        .Op("posReset", &BossTutorBehav::posReset)
        .Op("EnableDashLaser", &BossTutorBehav::EnableDashLaser)
        .Op("DisableDashLaser", &BossTutorBehav::DisableDashLaser)
        .Op("EnableShieldLaser", &BossTutorBehav::EnableShieldLaser)
        .Op("DisableLimb", &BossTutorBehav::DisableLimb)
        .Op("EnableLimb", &BossTutorBehav::EnableLimb)
        .Op("EnableExplosion", &BossTutorBehav::EnableExplosion)
        .Op("enableMesh", &BossTutorBehav::enableMesh)
        .Op("disableShieldOBJfunc", &BossTutorBehav::disableShieldOBJfunc)
        .Op("enableShieldOBJfunc", &BossTutorBehav::enableShieldOBJfunc);
}

// ---- BossTutorDamageDetector ----

void BossTutorDamageDetector::OnContactEnter(GameObject* other) {
    // Sorts contacts by tag: plain player bullets first, then a throw the player has sent back;
    // the rest is ignored. ShieldDamage splits both cases into a hit on the boss or a hit on its
    // shield. Either way the object that struck is deactivated.
    TutorialManager* man = tutman.get();
    BulletBehav* shot = other->Get<BulletBehav>();
    if (other->CompareTag(kBullet)) {
        if (!ShieldDamage) {
            // The effect is started while the bullet is still active; the bullet is switched off
            // right after.
            if (shot) shot->PlayHitParticle();
            other->SetActive(false);
            // Without a health bar the bullet is still used up, but no damage is counted.
            if (health) UpdateHealth();
        } else {
            if (shot) shot->PlayBulletShieldParryEnemy(); // bounces off the shield
            other->SetActive(false);
        }
        return;
    }
    if (!other->CompareTag(kReturned)) return;
    if (!ShieldDamage) {
        if (pskill) pskill->stopCor();
        // Takes away the returned tag, so another contact fails the test above and one return
        // counts once. DelayedAttack gives the object this same tag before a throw.
        other->SetTag("Bullet_Boss_Special_1");
        if (shot) shot->PlayBulletEnemyParrySucceedParent();
        other->SetActive(false);
        if (bossAnim) bossAnim->SetTrigger("knockdown");
        world().Trace("tutorial_counter", {{"stage", man ? man->valTextAppear : -1}});
        // The knockdown plays at any stage, but only at stage 15 does the counter move the lesson
        // on.
        if (man && man->valTextAppear == 15) man->shieldTutor15Validation();
    } else {
        other->SetTag("Bullet_Boss_Special_1");
        if (shot) shot->PlayBulletShieldParryEnemySucceed();
        other->SetActive(false);
        world().Trace("tutorial_shield_broken", {{"stage", man ? man->valTextAppear : -1}});
        // At other stages the returned throw is used up on the shield with no further result: the
        // shield objects stay and the lesson does not advance.
        if (man && man->valTextAppear == 21) {
            // The boss behaviour is looked up on the animator's own object, so the two must sit
            // together or the shield objects stay on.
            if (bossAnim)
                if (auto* behav = bossAnim->gameObject()->Get<BossTutorBehav>()) behav->disableShieldOBJfunc();
            man->tutorMechanicInteruptionDone();
        }
    }
}

// Twenty hits empty a full bar; every hit on an empty bar reports the boss beaten.
void BossTutorDamageDetector::UpdateHealth() {
    Image* bar = health.get();
    if (!bar) return;
    // Compared with a small margin, since repeated float subtraction can leave a crumb above zero.
    // From a full bar the twentieth hit only empties it; the twenty-first is the first to call
    // boss1dead.
    if (bar->fillAmount() > 0.001f) {
        bar->SetFillAmount(bar->fillAmount() - kHitShare);
        world().Trace("boss_health", {{"name", "BossTutor"}, {"value", bar->fillAmount()}});
    } else if (tutman) {
        tutman->boss1dead();
    }
}

RF_CLASS(BossTutorDamageDetector) {
    c.Field("bossAnim", &BossTutorDamageDetector::bossAnim)
        .Field("ShieldDamage", &BossTutorDamageDetector::ShieldDamage)
        .Field("tutman", &BossTutorDamageDetector::tutman)
        .Field("pskill", &BossTutorDamageDetector::pskill)
        .Field("health", &BossTutorDamageDetector::health)
        .Op("UpdateHealth", &BossTutorDamageDetector::UpdateHealth);
}

// ---- BossTutorLazor ----

namespace {
void SetParentLocalX(GameObject* self, float x) {
    // Moves the parent, not the beam itself, and only sideways. A beam without a parent stays put.
    if (GameObject* p = self->parent()) {
        Vec3 l = p->localPosition();
        l.x = x;
        p->SetLocalPosition(l);
    }
}
} // namespace

// OnContactStay may have dragged the parent along with the ship, so each showing starts from Xgoal
// again.
void BossTutorLazor::OnEnable() { SetParentLocalX(gameObject(), Xgoal); }

void BossTutorLazor::OnContactExit(GameObject* other) {
    if (!other->CompareTag(kPlayer)) return;
    // The object's name selects the rule, so renaming these objects in the scene switches their
    // rule off.
    const std::string& name = gameObject()->name();
    if (name == "LaserDash") {
        TutorialManager* man = tutmanager.get();
        // While the tutorial does not allow a catch, leaving the beam counts neither as a failure
        // nor as a success.
        if (!man || !man->CanCatchShip()) return;
        auto* stats = other->Get<Player_Stats>();
        // Judged as the ship leaves the beam, by its state at that moment: still attackable means
        // caught, otherwise it counts as dashed through.
        if (stats && stats->Attackable) {
            if (GameObject* model = ShipModel(other)) model->SetActive(false);
            world().Trace("tutorial_caught", {{"by", name}});
            man->playerDeadValidation();
        } else {
            world().Trace("tutorial_dash_through");
            man->mechanicChecker();
        }
    } else if (name == "LaserShield") {
        // Once the ship has left, the beam returns to its own column after following the shield.
        SetParentLocalX(gameObject(), Xgoal);
    }
}

void BossTutorLazor::OnContactStay(GameObject* other) {
    // Contact is reported again and again while the ship is in the beam; the test for a shown
    // model stops a caught ship from failing several times.
    if (!other->CompareTag(kPlayer) || gameObject()->name() != "LaserShield" || !ShipShown(other)) return;
    TutorialManager* man = tutmanager.get();
    if (!man || !man->CanCatchShip()) return;
    auto* stats = other->Get<Player_Stats>();
    // a beam whose block is counted is on its way out: a shield that drops under it is not caught
    if (stats && stats->Attackable && man->shieldTutorValidate) {
        if (GameObject* model = ShipModel(other)) model->SetActive(false);
        world().Trace("tutorial_caught", {{"by", "LaserShield"}});
        man->playerDeadValidation();
        return;
    }
    // Attackable here means the block has already been counted: the beam neither catches the ship
    // nor follows it any longer.
    if (stats && stats->Attackable) return;
    // the beam stays on the shield as the ship slides
    if (GameObject* p = gameObject()->parent()) {
        // Only x is taken from the ship; the beam keeps its own height and depth.
        const Vec3 w = p->position();
        p->SetPosition(Vec3(other->position().x, w.y, w.z));
    }
    // The flag means a block is still awaited. Once it is off, the beam goes on following the
    // shield but reports nothing.
    if (man->shieldTutorValidate) {
        world().Trace("tutorial_block");
        man->ShieldTutorValidate();
    }
}

RF_CLASS(BossTutorLazor) { c.Field("tutmanager", &BossTutorLazor::tutmanager).Field("Xgoal", &BossTutorLazor::Xgoal); }

// ---- BossLazorMovement, BossDashLazor ----

void BossLazorMovement::OnCreate() { m_source = gameObject()->Get<AudioSource>(); }
// OnUpdate carries the beam away from here, so each showing has to put it back at its start.
void BossLazorMovement::OnEnable() { gameObject()->SetLocalPosition(Vec3(0, -3, -0.09f)); }
void BossLazorMovement::OnStart() {
    // Read once at the start; a later change of the setting does not reach this source.
    if (m_source) m_source->SetVolume(GlobalPrefs().GetFloat("SfxVol"));
}
// Travels along its own negative z with no end point: it goes on for as long as the object is
// active.
void BossLazorMovement::OnUpdate() { gameObject()->Translate(Vec3(0, 0, -kSpeed * DeltaTime()), Space::Self); }

RF_CLASS(BossLazorMovement) {}

void BossDashLazor::OnCreate() { m_source = gameObject()->Get<AudioSource>(); }
void BossDashLazor::OnStart() {
    // Played at half the effects volume: a setting of 0.8 gives 0.4.
    if (m_source) m_source->SetVolume(GlobalPrefs().GetFloat("SfxVol") * 0.5f);
}

RF_CLASS(BossDashLazor) {}

// ---- ParryShootTutor ----

void ParryShootTutor::OnCreate() {
    // A player set in the scene is kept; the search by tag only fills an empty field.
    if (!Player)
        if (GameObject* p = world().FindWithTag("Player")) Player = p;
}

void ParryShootTutor::OnEnable() { corThrow.Stop(); }

// Picks the last origin: index 2 of three. An empty list gives -1, which LaunchPoint and
// LaunchOrigin treat as no origin.
void ParryShootTutor::OnStart() { valBossShootOrigin = int(BossShootOriginOBJ.size()) - 1; }

void ParryShootTutor::startAttack() { Schedule("DelayedAttack", 1.f); }

void ParryShootTutor::DelayedAttack() {
    corThrow.Stop();
    // A throw the player returned may still carry the returned tag; this makes it the boss's again
    // before it flies. ThrowToPlayer skips this step and throws the object with the tag it has.
    if (ObjToThrow) ObjToThrow->SetTag("Bullet_Boss_Special_1");
    Launch(Player.get());
}

void ParryShootTutor::ThrowToPlayer() { Launch(Player.get()); }

Vec3 ParryShootTutor::LaunchPoint() const {
    // A bad index gives the boss's own position without an offset. An empty slot in the list also
    // falls back to that position, but moved 2 units along negative z like a real origin.
    if (valBossShootOrigin < 0 || valBossShootOrigin >= int(BossShootOriginOBJ.size())) return gameObject()->position();
    GameObject* o = BossShootOriginOBJ[size_t(valBossShootOrigin)].get();
    return (o ? o->position() : gameObject()->position()) + Vec3(0, 0, -2);
}

GameObject* ParryShootTutor::LaunchOrigin() const {
    if (valBossShootOrigin < 0 || valBossShootOrigin >= int(BossShootOriginOBJ.size())) return nullptr;
    return BossShootOriginOBJ[size_t(valBossShootOrigin)].get();
}

void ParryShootTutor::Ready() {
    GameObject* obj = ObjToThrow.get();
    if (!obj) return;
    // Shows the object at the launch point without throwing it. The renderer has to be switched on
    // as well, because a missed throw turns it off.
    obj->SetPosition(LaunchPoint());
    if (auto* r = obj->Get<MeshRenderer>()) r->SetEnabled(true);
    obj->SetActive(true);
}

void ParryShootTutor::Launch(GameObject* Target) {
    GameObject* obj = ObjToThrow.get();
    if (!obj || !Target) return;
    // One flight at a time: an older one would go on writing the object's position and fight the
    // new one.
    corThrow.Stop();
    // Set before the sequence starts, because ThrowObj takes its starting point from this field.
    StartPos = LaunchPoint();
    obj->SetPosition(StartPos);
    if (auto* r = obj->Get<MeshRenderer>()) r->SetEnabled(true);
    obj->SetActive(true);
    corThrow = StartSequence(ThrowObj(Target));
    world().Trace("tutorial_throw", {{"tag", obj->tag()}});
}

// The target is where the ship is when the throw starts: a ship that moves away is missed.
Sequence ParryShootTutor::ThrowObj(ObjRef Target) {
    if (bossaud) bossaud->PlayOnceShoot(0, 0.3f);
    if (auto* anim = gameObject()->Get<Animator>()) anim->SetBool("parryShoot", false);
    const Vec3 t = Target->position();
    // The offset shifts the end point along z relative to the ship.
    const Vec3 goal(t.x, t.y, t.z + playerOffsetZPOS);
    // The start, the arc height and the object are copied, so changing the fields during the
    // flight does not bend it.
    const Vec3 from = StartPos;
    const float arc = angle;
    ObjRef obj = ObjToThrow;
    // Captured by reference below; this is sound because the local lives in the sequence's frame
    // for the whole wait.
    bool lost = false;
    co_await Tween(kFlightTime, GameClock(), Pass::EndOfFrame, [&lost, obj, from, goal, arc, this](TweenStep s) {
        // The object can vanish during the flight, so it is checked at each step and once more
        // after the tween.
        if (!obj) {
            lost = true;
            return false;
        }
        // A straight line plus half a sine wave of height: nothing at either end, the full arc at
        // the middle. With an angle of 4 the lift is about 2.8 at a quarter of the way and 4 at
        // half.
        currentPos = Lerp(from, goal, s.progress) + Vec3(0, arc * std::sin(3.14159265f * s.progress), 0);
        obj->SetPosition(currentPos);
        return true;
    });
    if (lost || !obj) co_return;
    // Reached only when the flight runs to its end; a throw stopped by StopLaunch or
    // StopCorForMoment never gets here and is not traced as missed.
    if (auto* r = obj->Get<MeshRenderer>()) r->SetEnabled(false);
    obj->SetActive(false);
    const Vec3 self = gameObject()->position();
    // Parked 5 units from the boss along negative z, hidden, until Ready or Launch places it
    // again.
    obj->SetPosition(Vec3(self.x, self.y, self.z - 5));
    world().Trace("tutorial_throw_missed");
}

// Ends the flight but leaves the object visible where it is; StopCorForMoment hides it too.
void ParryShootTutor::StopLaunch() { StopAllSequences(); }

void ParryShootTutor::StopCorForMoment() {
    if (ObjToThrow) ObjToThrow->SetActive(false);
    StopAllSequences();
}

void ParryShootTutor::StopCor() {
    // Goes further than StopCorForMoment: after the throw is hidden and stopped, the behaviour
    // itself is disabled.
    StopCorForMoment();
    SetEnabled(false);
}

void ParryShootTutor::DoneShoot() {
    if (auto* anim = gameObject()->Get<Animator>()) anim->SetBool("parryShoot", false);
}

RF_CLASS(ParryShootTutor) {
    c.Field("angle", &ParryShootTutor::angle)
        .Field("ObjToThrow", &ParryShootTutor::ObjToThrow)
        .Field("Player", &ParryShootTutor::Player)
        .Field("playerOffsetZPOS", &ParryShootTutor::playerOffsetZPOS)
        .Field("BossShootOriginOBJ", &ParryShootTutor::BossShootOriginOBJ)
        .Field("bossaud", &ParryShootTutor::bossaud)
        .Op("startAttack", &ParryShootTutor::startAttack)
        .Op("DelayedAttack", &ParryShootTutor::DelayedAttack)
        .Op("ThrowToPlayer", &ParryShootTutor::ThrowToPlayer)
        .Op("Ready", &ParryShootTutor::Ready)
        .Op("StopLaunch", &ParryShootTutor::StopLaunch)
        .Op("StopCorForMoment", &ParryShootTutor::StopCorForMoment)
        .Op("StopCor", &ParryShootTutor::StopCor)
        .Op("DoneShoot", &ParryShootTutor::DoneShoot);
}

// ---- ParryBulletTutor ----

// A ship that is not inside its shield's catch window is caught by the throw.
void ParryBulletTutor::OnContactStay(GameObject* other) {
    if (!other->CompareTag(kPlayer) || !ShipShown(other)) return;
    auto* stats = other->Get<Player_Stats>();
    // Both conditions are needed: a ship that cannot be attacked but has no parry active is still
    // caught.
    if (stats && !stats->Attackable && stats->ParryActivate) return; // the ship's side returns it
    TutorialManager* man = tutmanager.get();
    // When a catch is not allowed the throw stays active and flies on.
    if (!man || !man->CanCatchShip()) return;
    if (GameObject* model = ShipModel(other)) model->SetActive(false);
    world().Trace("tutorial_caught", {{"by", gameObject()->name()}});
    man->playerDeadValidation();
    // Switched off once the failure is reported, so this throw cannot touch anything else.
    gameObject()->SetActive(false);
}

RF_CLASS(ParryBulletTutor) { c.Field("tutmanager", &ParryBulletTutor::tutmanager); }

} // namespace rf
