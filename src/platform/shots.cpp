// Bullet patterns and pattern-bullet pools (first cut: the routine's bookkeeping only; the dense store,
// its contacts and its drawing follow).
#include "platform/shots.hpp"

#include "platform/registry.hpp"

namespace rf {

bool ShotPool::Fire(const Vec3&, const Vec3&, float) { return false; }
int ShotPool::Live() const { return 0; }
void ShotPool::Clear() {}

void ShotController::StartShoot() {
    StopAllSequences();
    volleysFired = 0;
    if (!gameObject()->activeInHierarchy()) return;
    StartSequence(Routine());
}

void ShotController::StopShoot() { StopAllSequences(); }

bool ShotController::Firing() const { return false; }

Sequence ShotController::Routine() { co_return; }

void RegisterShotClasses(Registry& r) {
    r.Define<ShotPool>("ShotPool", [](ClassBuilder<ShotPool>& c) {
        c.Field("capacity", &ShotPool::capacity)
            .Field("radius", &ShotPool::radius)
            .Field("tag", &ShotPool::tag)
            .Field("mesh", &ShotPool::mesh)
            .Field("color", &ShotPool::color)
            .Field("scale", &ShotPool::scale)
            .Field("emission", &ShotPool::emission)
            .Field("minZ", &ShotPool::minZ)
            .Field("maxZ", &ShotPool::maxZ)
            .Field("wallTags", &ShotPool::wallTags)
            .Field("eraserTags", &ShotPool::eraserTags);
    });
    r.Define<ShotController>("ShotController", [](ClassBuilder<ShotController>& c) {
        c.Field("kind", &ShotController::kind)
            .Field("pool", &ShotController::pool)
            .Field("startDelay", &ShotController::startDelay)
            .Field("interval", &ShotController::interval)
            .Field("volleys", &ShotController::volleys)
            .Field("speed", &ShotController::speed)
            .Field("lifetime", &ShotController::lifetime)
            .Field("aimAtPlayer", &ShotController::aimAtPlayer)
            .Field("count", &ShotController::count)
            .Field("cone", &ShotController::cone)
            .Field("gap", &ShotController::gap)
            .Field("spin", &ShotController::spin)
            .Field("spread", &ShotController::spread)
            .Field("roll", &ShotController::roll)
            .Field("sweep", &ShotController::sweep)
            .Field("source", &ShotController::source)
            .Field("shotClip", &ShotController::shotClip)
            .Op("StartShoot", &ShotController::StartShoot)
            .Op("StopShoot", &ShotController::StopShoot);
    });
}

} // namespace rf
