// Boss 1's thrower.
#include "bosses/boss1/Boss1_Throw_Behav.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss1/Boss_1_Alpha_Behav.hpp"
#include "platform/sequence_helpers.hpp"
#include "state/_GameManager.hpp"

#include <cmath>
#include <numbers>

namespace rf {

namespace {
// Every renderer of the thrown object back on: a missed flight switches the object's own one off
// and the ship's return throw hides the first one of its look, and each throw must show it whole.
void ShowWhole(GameObject* o) {
    for (MeshRenderer* r : o->GetAll<MeshRenderer>()) r->SetEnabled(true);
    // The recursion reaches renderers at any depth of the object's look.
    for (GameObject* c : o->children()) ShowWhole(c);
}
} // namespace

// Player is overwritten only when an object tagged "Player" is found; otherwise the value it
// already has stays.
void Boss1_Throw_Behav::OnCreate() {
    bossBehav = gameObject()->Get<Boss_1_Alpha_Behav>();
    if (GameObject* ship = world().FindWithTag("Player")) Player = ship;
}

// The last mouth in the list is chosen, whatever index was set before: three mouths give 2. An
// empty list gives -1, which Mouth turns into null, so Ready and Launch then do nothing.
void Boss1_Throw_Behav::OnStart() {
    valBossShootOrigin = int(BossShootOriginOBJ.size()) - 1;
    // This delay comes before the 2 or 3 s that InitiateAttack adds, so a delayTime of 4 puts the
    // first request at 6 or 7 s.
    Schedule("InitiateAttack", gamemanager ? float(gamemanager->delayTime) : 0.f);
    if (PlayAudioCome) Schedule("playaudiocome", 3.f);
}

GameObject* Boss1_Throw_Behav::Mouth() const {
    if (valBossShootOrigin < 0 || valBossShootOrigin >= int(BossShootOriginOBJ.size())) return nullptr;
    return BossShootOriginOBJ[size_t(valBossShootOrigin)].get();
}

void Boss1_Throw_Behav::SetAttack(int v) {
    if (bossBehav && bossBehav->SelfAnimate) bossBehav->SelfAnimate->SetInteger("attack", v);
}

// The audio is looked up on the parent object, not on the thrower itself; without it the throw
// goes on silently.
void Boss1_Throw_Behav::PlayThrowerSound(bool shot, int index) {
    GameObject* parent = gameObject()->parent();
    Boss1_Audio* audio = parent ? parent->Get<Boss1_Audio>() : nullptr;
    if (!audio) return;
    if (shot) audio->PlayOnceShoot(index);
    else audio->PlayOnce(index);
}

void Boss1_Throw_Behav::playaudiocome() { PlayThrowerSound(false, 0); }

void Boss1_Throw_Behav::InitiateAttack() {
    const int wait = GlobalRandom().Range(2, 4); // 2 or 3 s
    Schedule("startAttack", float(wait));
}

// Only raises the request. The object appears and flies when Ready and then ThrowToPlayer or
// Launch are called.
void Boss1_Throw_Behav::startAttack() {
    if (ObjToThrow) ObjToThrow->SetTag("Bullet_Boss_Special_1");
    SetAttack(1);
    world().Trace("boss_attack", {{"kind", "throw_request"}, {"shooter", gameObject()->name()}});
}

// Closes the loop: the request is lowered and the next one planned 2 or 3 s from now. Within this
// class nothing else plans another throw after the first.
void Boss1_Throw_Behav::disableAttack() {
    SetAttack(0);
    InitiateAttack();
}

void Boss1_Throw_Behav::Ready() {
    GameObject* mouth = Mouth();
    if (!ObjToThrow || !mouth) return;
    ObjToThrow->SetPosition(mouth->position() + Vec3(0, 0, -2));
    ShowWhole(ObjToThrow.get());
    ObjToThrow->SetActive(true);
}

void Boss1_Throw_Behav::ThrowToPlayer() { Launch(Player.get()); }

// The mouth is read again because it may have moved since Ready, and StartPos then stays fixed for
// the whole flight. Without a target nothing changes, so an object already shown by Ready stays at
// the mouth.
void Boss1_Throw_Behav::Launch(GameObject* target) {
    GameObject* mouth = Mouth();
    if (!ObjToThrow || !mouth || !target) return;
    StartPos = mouth->position() + Vec3(0, 0, -2);
    ObjToThrow->SetPosition(StartPos);
    ShowWhole(ObjToThrow.get());
    ObjToThrow->SetActive(true);
    // The handle lets StopLaunch end this flight alone.
    corThrow = StartSequence(ThrowObj(target));
}

Sequence Boss1_Throw_Behav::ThrowObj(ObjRef target) {
    PlayThrowerSound(true, 1);
    // the flight goes where the ship is now; it does not follow later moves
    const Vec3 p = target ? target->position() : StartPos;
    world().Trace("boss_throw", {{"x", p.x}, {"y", p.y}, {"z", p.z}});
    co_await Tween(kFlightTime, GameClock(), Pass::EndOfFrame, [this, p](TweenStep t) {
        const float s = t.progress;
        currentPos = Lerp(StartPos, p, s);
        // The sine is 0 at both ends and 1 halfway, so the arc starts at StartPos and lands
        // exactly on p. With angle 50 the object is 50 units above the straight line at s = 0.5
        // and about 35 at s = 0.25.
        currentPos.y += angle * std::sin(s * std::numbers::pi_v<float>);
        if (ObjToThrow) ObjToThrow->SetPosition(currentPos);
    });
    // nobody caught it: gone behind the boss until the next throw
    if (ObjToThrow) {
        if (auto* r = ObjToThrow->Get<MeshRenderer>()) r->SetEnabled(false);
        ObjToThrow->SetPosition(gameObject()->position() + Vec3(0, 0, -5));
        ObjToThrow->SetActive(false);
        world().Trace("throw_missed");
    }
}

// Ending the sequence also skips the steps after its tween, so a caught object stays visible where
// it was and no miss is traced.
void Boss1_Throw_Behav::StopLaunch() {
    StopSequence(corThrow);
    world().Trace("throw_caught");
}

// The planned requests are cancelled by name as well as the sequences; one left over would raise
// "attack" again after the death.
void Boss1_Throw_Behav::StopCor() {
    if (ObjToThrow) ObjToThrow->SetActive(false);
    StopAllSequences();
    // a dead boss asks for no more throws
    CancelScheduled("InitiateAttack");
    CancelScheduled("startAttack");
    SetEnabled(false);
}

// The names passed to Schedule and CancelScheduled in this class are the ones registered here, so
// a rename must change both.
RF_CLASS(Boss1_Throw_Behav) {
    c.Field("angle", &Boss1_Throw_Behav::angle)
        .Field("ObjToThrow", &Boss1_Throw_Behav::ObjToThrow)
        .Field("StartPos", &Boss1_Throw_Behav::StartPos)
        .Field("currentPos", &Boss1_Throw_Behav::currentPos)
        .Field("Player", &Boss1_Throw_Behav::Player)
        .Field("bossBehav", &Boss1_Throw_Behav::bossBehav)
        .Field("BossShootOriginOBJ", &Boss1_Throw_Behav::BossShootOriginOBJ)
        .Field("valBossShootOrigin", &Boss1_Throw_Behav::valBossShootOrigin)
        .Field("gamemanager", &Boss1_Throw_Behav::gamemanager)
        .Field("PlayAudioCome", &Boss1_Throw_Behav::PlayAudioCome)
        .Op("InitiateAttack", &Boss1_Throw_Behav::InitiateAttack)
        .Op("startAttack", &Boss1_Throw_Behav::startAttack)
        .Op("playaudiocome", &Boss1_Throw_Behav::playaudiocome)
        .Op("disableAttack", &Boss1_Throw_Behav::disableAttack)
        .Op("Ready", &Boss1_Throw_Behav::Ready)
        .Op("ThrowToPlayer", &Boss1_Throw_Behav::ThrowToPlayer)
        .Op("Launch", &Boss1_Throw_Behav::Launch)
        .Op("StopLaunch", &Boss1_Throw_Behav::StopLaunch)
        .Op("StopCor", &Boss1_Throw_Behav::StopCor);
}

} // namespace rf
