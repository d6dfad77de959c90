// The stand-in launcher.
#include "player/StandInLauncher.hpp"

#include "platform/sequence_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {
const TagId kSpecial = InternTag("Bullet_Boss_Special_1");
constexpr float kGoneZ = -15; // bullets that pass the ship vanish behind the camera
} // namespace

void StandInLauncher::OnStart() {
    if (!target)
        if (GameObject* p = world().FindWithTag("Player")) target = p;
    for (float t : bulletTimes) Schedule("FireBullet", t);
    for (float t : specialTimes) Schedule("LaunchSpecial", t);
}

void StandInLauncher::FireBullet() {
    GameObject* pool = BulletParent.get();
    if (!pool || !Mouth || !target) return;
    for (GameObject* b : pool->children()) {
        if (b->activeSelf()) continue;
        const Vec3 from = Mouth->position();
        b->SetPosition(from);
        b->SetActive(true);
        // aimed where the ship is now, arriving there after bulletFlightTime
        const Vec3 velocity = (target->position() - from) / std::max(0.05f, bulletFlightTime);
        std::erase_if(flying_, [b](const Flying& f) { return f.bullet.get() == b; });
        flying_.push_back({b, velocity});
        world().Trace("launcher_bullet", {{"name", b->name()}});
        return;
    }
}

// Bullets move in the physics step, where contacts are found, so a fast one cannot skip the ship.
void StandInLauncher::OnFixedStep() {
    const float dt = world().time().fixedDeltaTime;
    for (Flying& f : flying_) {
        GameObject* b = f.bullet.get();
        if (!b || !b->activeSelf()) continue;
        b->SetPosition(b->position() + f.velocity * dt);
        if (b->position().z <= kGoneZ) b->SetActive(false);
    }
    std::erase_if(flying_, [](const Flying& f) { return !f.bullet || !f.bullet->activeSelf(); });
}

void StandInLauncher::LaunchSpecial() {
    GameObject* shot = ParryShot.get();
    if (!shot || !Mouth || !target) return;
    corThrow.Stop();
    // re-arm: tag, look and place, and a fresh enabling so its own reset runs
    shot->SetTag("Bullet_Boss_Special_1");
    if (auto* r = shot->Get<MeshRenderer>()) r->SetEnabled(true);
    shot->SetActive(false);
    shot->SetPosition(Mouth->position());
    shot->SetActive(true);
    corThrow = StartSequence(FlyShot(shot, Mouth->position()));
    world().Trace("launcher_special", {{"name", shot->name()}});
}

Sequence StandInLauncher::FlyShot(ObjRef shot, Vec3 from) {
    bool lost = false;
    co_await Tween(std::max(0.05f, flightTime), GameClock(), Pass::EndOfFrame, [&, shot, from](TweenStep s) {
        if (!shot || !target) {
            lost = true;
            return false;
        }
        // homes on the ship's present position along a raised arc
        const float t = s.progress;
        const Vec3 p = Lerp(from, target->position(), t) + Vec3(0, arcHeight * std::sin(t * 3.14159265f), 0);
        shot->SetPosition(p);
        return true;
    });
    if (lost) co_return;
    // landed without being caught: it stays a moment (a raised shield lets it sit there), then goes
    co_await WaitGame(0.2);
    if (shot && shot->CompareTag(kSpecial) && shot->activeSelf()) {
        shot->SetActive(false);
        world().Trace("launcher_special_landed", {{"name", shot->name()}});
    }
}

void StandInLauncher::StopLaunch() {
    corThrow.Stop();
    world().Trace("launcher_stopped");
}

RF_CLASS(StandInLauncher) {
    c.Field("bulletTimes", &StandInLauncher::bulletTimes)
        .Field("specialTimes", &StandInLauncher::specialTimes)
        .Field("BulletParent", &StandInLauncher::BulletParent)
        .Field("ParryShot", &StandInLauncher::ParryShot)
        .Field("Mouth", &StandInLauncher::Mouth)
        .Field("target", &StandInLauncher::target)
        .Field("flightTime", &StandInLauncher::flightTime)
        .Field("bulletFlightTime", &StandInLauncher::bulletFlightTime)
        .Field("arcHeight", &StandInLauncher::arcHeight)
        .Op("FireBullet", &StandInLauncher::FireBullet)
        .Op("LaunchSpecial", &StandInLauncher::LaunchSpecial)
        .Op("StopLaunch", &StandInLauncher::StopLaunch);
}

} // namespace rf
