// Boss 3's launcher of catchable special shots.
#include "bosses/boss3/Boss_3_Parry_Shoot.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "platform/sequence_helpers.hpp"
#include "player/BulletBehav.hpp"
#include "state/_GameManager.hpp"

#include <cmath>
#include <numbers>

namespace rf {

namespace {
// Every renderer of the shot back on: a missed flight switches the shot's own one off and the
// ship's return throw hides part of its look, and each throw must show it whole.
void ShowShot(GameObject* o) {
    // delayAttack repeats startAttack, which plays the wind-up and schedules ThrowToPlayer; Launch
    // then places the shot and starts ThrowObj to fly it. If that sequence reaches its end, the
    // throw has missed and the shot is put away; StopLaunch cuts it off in mid-flight for a catch.
    // There is a single shot, ObjToThrow, so before each launch its tag, look and position are set
    // afresh.
    for (MeshRenderer* r : o->GetAll<MeshRenderer>()) r->SetEnabled(true);
    for (GameObject* c : o->children()) ShowShot(c);
}
} // namespace

void Boss_3_Parry_Shoot::OnCreate() {
    if (GameObject* ship = world().FindWithTag("Player")) Player = ship;
}

// Replaces the scene's value: three launch points give 2. An empty list gives -1, for which
// LaunchPoint returns null and nothing is thrown.
void Boss_3_Parry_Shoot::OnStart() { valBossShootOrigin = int(BossShootOriginOBJ.size()) - 1; }

void Boss_3_Parry_Shoot::OnDisable() {
    CancelAllScheduled();
    StopAllSequences();
}

GameObject* Boss_3_Parry_Shoot::LaunchPoint() const {
    if (valBossShootOrigin < 0 || valBossShootOrigin >= int(BossShootOriginOBJ.size())) return nullptr;
    return BossShootOriginOBJ[size_t(valBossShootOrigin)].get();
}

void Boss_3_Parry_Shoot::delayAttack(int repeattime) {
    if (startshoot) return;
    // startshoot stays false here, so a later call with a positive period can still start the
    // throws.
    if (repeattime <= 0) return;
    // With a repeattime of 8 the wind-ups begin at 8 s and 16 s, and the throws follow kWindUp
    // later, at 10.5 s and 18.5 s.
    ScheduleRepeating("startAttack", float(repeattime), float(repeattime));
    startshoot = true;
}

void Boss_3_Parry_Shoot::startAttack() {
    // A shot that was thrown back may still carry the returned tag, which the hit volumes count as
    // damage to the boss.
    if (ObjToThrow) ObjToThrow->SetTag("Bullet_Boss_Special_1");
    if (GameObject* point = LaunchPoint())
        if (GameObject* look = point->child(0)) {
            animNozz = look->Get<Animator>();
            if (animNozz) animNozz->SetTrigger("shoot");
        }
    world().Trace("boss_attack", {{"kind", "special_windup"}, {"shooter", gameObject()->name()}});
    Schedule("ThrowToPlayer", kWindUp);
}

void Boss_3_Parry_Shoot::ThrowToPlayer() {
    if (bossAud) bossAud->PlayOnceShoot(2);
    Launch(Player.get());
}

void Boss_3_Parry_Shoot::Launch(GameObject* Target) {
    GameObject* point = LaunchPoint();
    if (!ObjToThrow || !point || !Target) return;
    // Two units towards smaller z from the launch point. ThrowObj reads StartPos as the start of
    // its arc, so it must be set before the sequence begins.
    StartPos = point->position() + Vec3(0, 0, -2);
    ObjToThrow->SetPosition(StartPos);
    ShowShot(ObjToThrow.get());
    ObjToThrow->SetActive(true);
    StopSequence(corThrow); // a throw still away is pulled back into this one
    corThrow = StartSequence(ThrowObj(Target));
}

Sequence Boss_3_Parry_Shoot::ThrowObj(ObjRef Target) {
    // aimed where the ship is at launch; the flight does not follow later moves
    Vec3 landing = Target ? Target->position() : StartPos;
    landing.z += playerOffsetZPOS;
    world().Trace("boss_throw", {{"x", landing.x}, {"y", landing.y}, {"z", landing.z}});
    co_await Tween(kFlightTime, GameClock(), Pass::EndOfFrame, [this, landing](TweenStep t) {
        currentPos = Lerp(StartPos, landing, t.progress);
        // The sine is 0 at both ends and 1 in the middle, so the arc leaves StartPos and meets the
        // landing point exactly. With an angle of 50 the lift is 25 at a sixth of the way and 50
        // at half.
        currentPos.y += angle * std::sin(std::numbers::pi_v<float> * t.progress);
        // Checked at each step, since the shot may be gone before the flight ends.
        if (ObjToThrow) ObjToThrow->SetPosition(currentPos);
    });
    GameObject* shot = ObjToThrow.get();
    if (!shot) co_return;
    // Hides only the shot's own renderer; its children stay visible, as the burst is one of them.
    if (auto* r = shot->Get<MeshRenderer>()) r->SetEnabled(false);
    auto* bb = shot->Get<BulletBehav>();
    if (bb && bb->ParryAOE) {
        // the landing bursts for a moment where it struck
        auto* box = shot->Get<BoxCollider>();
        // The box is off while the burst shows, so the landed shot makes no contact through it.
        if (box) box->SetEnabled(false);
        if (GameObject* c0 = shot->child(0)) c0->SetActive(false);
        if (GameObject* c1 = shot->child(1)) c1->SetActive(true);
        co_await WaitGame(kBlastTime);
        // The shot may have been destroyed during the wait, and the plain pointer would not show
        // it; the reference to the same object does.
        if (!ObjToThrow) co_return;
        // Children and box go back to their flying state, since the next throw reuses this object
        // and ShowShot restores renderers only.
        if (GameObject* c1 = shot->child(1)) c1->SetActive(false);
        if (GameObject* c0 = shot->child(0)) c0->SetActive(true);
        if (box) box->SetEnabled(true);
    }
    shot->SetActive(false);
    shot->SetPosition(gameObject()->position() + Vec3(0, 0, -5));
    world().Trace("throw_missed");
}

void Boss_3_Parry_Shoot::StopLaunch() {
    // Skips the rest of ThrowObj, so the shot stays active where it was caught. The repeating
    // schedule goes on, and the next Launch takes the shot back.
    StopSequence(corThrow);
    world().Trace("throw_caught");
}

// Shows the shot at the launch point without starting a flight; it stays there until a launch or a
// stop moves or hides it.
void Boss_3_Parry_Shoot::Ready() {
    GameObject* point = LaunchPoint();
    if (!ObjToThrow || !point) return;
    ObjToThrow->SetPosition(point->position());
    ShowShot(ObjToThrow.get());
    ObjToThrow->SetActive(true);
}

void Boss_3_Parry_Shoot::StopCorForMoment() {
    if (ObjToThrow) ObjToThrow->SetActive(false);
    // Ends the flight but leaves the scheduled attacks alone, so throwing resumes with the next
    // one.
    StopAllSequences();
}

void Boss_3_Parry_Shoot::StopCor() {
    StopCorForMoment();
    // Makes the stop lasting: the scheduled attacks are cancelled in OnDisable.
    SetEnabled(false);
}

RF_CLASS(Boss_3_Parry_Shoot) {
    c.Field("bossAud", &Boss_3_Parry_Shoot::bossAud)
        .Field("angle", &Boss_3_Parry_Shoot::angle)
        .Field("ObjToThrow", &Boss_3_Parry_Shoot::ObjToThrow)
        .Field("playerOffsetZPOS", &Boss_3_Parry_Shoot::playerOffsetZPOS)
        .Field("BossShootOriginOBJ", &Boss_3_Parry_Shoot::BossShootOriginOBJ)
        .Field("valBossShootOrigin", &Boss_3_Parry_Shoot::valBossShootOrigin)
        .Field("gamemanager", &Boss_3_Parry_Shoot::gamemanager)
        .Op("delayAttack", &Boss_3_Parry_Shoot::delayAttack)
        .Op("startAttack", &Boss_3_Parry_Shoot::startAttack)
        .Op("ThrowToPlayer", &Boss_3_Parry_Shoot::ThrowToPlayer)
        .Op("Launch", &Boss_3_Parry_Shoot::Launch)
        .Op("StopLaunch", &Boss_3_Parry_Shoot::StopLaunch)
        .Op("Ready", &Boss_3_Parry_Shoot::Ready)
        .Op("StopCorForMoment", &Boss_3_Parry_Shoot::StopCorForMoment)
        .Op("StopCor", &Boss_3_Parry_Shoot::StopCor);
}

} // namespace rf
