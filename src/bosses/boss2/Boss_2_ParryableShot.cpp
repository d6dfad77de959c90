// Boss 2's launcher of catchable special shots.
#include "bosses/boss2/Boss_2_ParryableShot.hpp"

#include "bosses/boss2/Boss_2_Phase_3_SpecBullet.hpp"
#include "platform/sequence_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rf {

namespace {
const TagId kSpecial = InternTag("Bullet_Boss_Special_1");

// Every renderer of a shot back on: a landing switches its own one off and the ship's return
// throw hides the first one of its look, and each launch must show it whole.
void ShowWhole(GameObject* o) {
    for (MeshRenderer* r : o->GetAll<MeshRenderer>()) r->SetEnabled(true);
    for (GameObject* c : o->children()) ShowWhole(c);
}
} // namespace

void Boss_2_ParryableShot::OnCreate() {
    if (GameObject* ship = world().FindWithTag("Player")) Player = ship;
}

void Boss_2_ParryableShot::OnStart() { valBossShootOrigin = int(BossShootOriginOBJ.size()) - 1; }

GameObject* Boss_2_ParryableShot::LaunchPoint() const {
    if (valBossShootOrigin < 0 || valBossShootOrigin >= int(BossShootOriginOBJ.size())) return nullptr;
    return BossShootOriginOBJ[size_t(valBossShootOrigin)].get();
}

int Boss_2_ParryableShot::FlightsInAir() const {
    return int(std::count_if(flights_.begin(), flights_.end(), [](const Flight& f) { return f.seq.Running(); }));
}

void Boss_2_ParryableShot::startAttack(int val) {
    GameObject* next = nullptr;
    for (const ObjRef& s : ObjToThrowOBJS)
        if (s && !s->activeInHierarchy()) {
            next = s.get();
            break;
        }
    // a pool with every shot out throws the latest one again, from the launch point
    if (next) ObjToThrow = next;
    if (ObjToThrow) ObjToThrow->SetTag("Bullet_Boss_Special_1");
    Launch(Player.get(), val);
}

void Boss_2_ParryableShot::ThrowToPlayer(int val) { Launch(Player.get(), val); }
void Boss_2_ParryableShot::ThrowToRand(int val) { Launch(Player.get(), val); }

void Boss_2_ParryableShot::Launch(GameObject* Target, int val) {
    GameObject* origin = LaunchPoint();
    GameObject* shot = ObjToThrow.get();
    if (!shot || !origin || !Target) return;
    // a shot thrown again leaves its old flight and its linger behind
    StopFlightOf(shot);
    if (auto* linger = shot->Get<Boss_2_Phase_3_SpecBullet>()) linger->CancelLinger();
    StartPos = origin->position() + Vec3(0, 0, -2);
    shot->SetPosition(StartPos);
    ShowWhole(shot);
    shot->SetActive(true);
    corThrow = StartSequence(ThrowObj(shot, Target, val, StartPos));
    flights_.push_back({shot, corThrow});
}

void Boss_2_ParryableShot::Ready() {
    GameObject* origin = LaunchPoint();
    if (!ObjToThrow || !origin) return;
    ObjToThrow->SetPosition(origin->position() + Vec3(0, 0, -2));
    ShowWhole(ObjToThrow.get());
    ObjToThrow->SetActive(true);
}

Vec3 Boss_2_ParryableShot::LandingPoint(const Vec3& target, int val) {
    if (val == 0) return target + Vec3(0, 0, playerOffsetZPOS);
    Random& rng = GlobalRandom();
    const int side = rng.Range(0, 2);
    float x = side == 1 ? rng.Range(target.x - distance, -kRoadEdge) : rng.Range(target.x + distance, kRoadEdge);
    if (x >= kRedrawEdge) x = rng.Range(target.x - distance, -kRoadEdge);
    else if (x <= -kRedrawEdge) x = rng.Range(target.x + distance, kRoadEdge);
    return {x, target.y, target.z + playerOffsetZPOS};
}

Sequence Boss_2_ParryableShot::ThrowObj(ObjRef objToThrow, ObjRef Target, int val, Vec3 start) {
    if (!objToThrow || !Target) co_return;
    // where the ship is now: the flight does not follow its later moves
    const Vec3 land = LandingPoint(Target->position(), val);
    world().Trace("boss_throw",
                  {{"shot", objToThrow->name()}, {"val", val}, {"x", land.x}, {"y", land.y}, {"z", land.z}});
    // Each flight keeps its own start: the boss walks, and a later launch must not bend an
    // earlier shot's arc.
    co_await Tween(kFlightTime, GameClock(), Pass::EndOfFrame, [this, objToThrow, start, land](TweenStep s) {
        // caught: the ship has it now
        if (!objToThrow || !objToThrow->CompareTag(kSpecial)) return false;
        Vec3 p = Lerp(start, land, s.progress);
        p.y += angle * std::sin(std::numbers::pi_v<float> * s.progress);
        currentPos = p;
        objToThrow->SetPosition(p);
        return true;
    });
    std::erase_if(flights_, [&](const Flight& f) { return f.shot == objToThrow || !f.seq.Running(); });
    if (!objToThrow || !objToThrow->CompareTag(kSpecial) || !objToThrow->activeInHierarchy()) co_return;
    world().Trace("throw_missed", {{"shot", objToThrow->name()}});
    if (bulletDissapearInstant) Vanish(objToThrow.get());
    else DisableOBJ(objToThrow.get());
}

void Boss_2_ParryableShot::Vanish(GameObject* shot) {
    if (auto* r = shot->Get<MeshRenderer>()) r->SetEnabled(false);
    shot->SetActive(false);
    shot->SetPosition(gameObject()->position() + Vec3(0, 0, -5));
}

void Boss_2_ParryableShot::DisableOBJ(GameObject* objToThrow) {
    if (!objToThrow) return;
    // a shot without its burst would lie there for good: it goes as a plain landing does
    if (auto* linger = objToThrow->Get<Boss_2_Phase_3_SpecBullet>()) linger->DelayDeactive(bulletDissapearTiming);
    else Vanish(objToThrow);
}

void Boss_2_ParryableShot::StopFlightOf(GameObject* shot) {
    for (Flight& f : flights_)
        if (f.shot.get() == shot) StopSequence(f.seq);
    std::erase_if(flights_, [](const Flight& f) { return !f.seq.Running(); });
}

void Boss_2_ParryableShot::StopLaunch() {
    // The ship has just touched the shot it caught: of the shots in the air that is the nearest
    // one (with one shot out, the latest launch).
    GameObject* caught = nullptr;
    if (GameObject* ship = Player.get()) {
        float best = 0;
        for (const Flight& f : flights_) {
            if (!f.seq.Running() || !f.shot) continue;
            const float d = glm::length(f.shot->position() - ship->position());
            if (!caught || d < best) {
                caught = f.shot.get();
                best = d;
            }
        }
    }
    if (caught) StopFlightOf(caught);
    else StopSequence(corThrow);
    world().Trace("throw_caught", {{"shot", caught ? caught->name() : std::string()}});
}

void Boss_2_ParryableShot::StopCorForMoment() {
    if (ObjToThrow) ObjToThrow->SetActive(false);
    // no shot stays hanging where its flight was cut
    for (const Flight& f : flights_)
        if (f.seq.Running() && f.shot) f.shot->SetActive(false);
    StopAllSequences();
    flights_.clear();
    if (ObjToThrow) ObjToThrow->SetActive(false);
}

void Boss_2_ParryableShot::StopCor() {
    StopCorForMoment();
    SetEnabled(false);
}

RF_CLASS(Boss_2_ParryableShot) {
    c.Field("angle", &Boss_2_ParryableShot::angle)
        .Field("ObjToThrowOBJS", &Boss_2_ParryableShot::ObjToThrowOBJS)
        .Field("ObjToThrow", &Boss_2_ParryableShot::ObjToThrow)
        .Field("playerOffsetZPOS", &Boss_2_ParryableShot::playerOffsetZPOS)
        .Field("BossShootOriginOBJ", &Boss_2_ParryableShot::BossShootOriginOBJ)
        .Field("valBossShootOrigin", &Boss_2_ParryableShot::valBossShootOrigin)
        .Field("bulletDissapearInstant", &Boss_2_ParryableShot::bulletDissapearInstant)
        .Field("bulletDissapearTiming", &Boss_2_ParryableShot::bulletDissapearTiming)
        .Field("distance", &Boss_2_ParryableShot::distance)
        .Op("startAttack", &Boss_2_ParryableShot::startAttack)
        .Op("ThrowToPlayer", &Boss_2_ParryableShot::ThrowToPlayer)
        .Op("ThrowToRand", &Boss_2_ParryableShot::ThrowToRand)
        .Op("Ready", &Boss_2_ParryableShot::Ready)
        .Op("StopLaunch", &Boss_2_ParryableShot::StopLaunch)
        .Op("StopCorForMoment", &Boss_2_ParryableShot::StopCorForMoment)
        .Op("StopCor", &Boss_2_ParryableShot::StopCor);
}

} // namespace rf
