// Bullet patterns: the dense bullet store of a pool, its contacts, and the controllers' volleys.
#include "platform/shots.hpp"

#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/registry.hpp"
#include "platform/sequence_helpers.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rf {

namespace {
constexpr float kUnbounded = std::numeric_limits<float>::infinity();

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

template <class T> void SwapRemove(std::vector<T>& v, size_t i) {
    v[i] = v.back();
    v.pop_back();
}

// One step of n bullets: moved, aged and marked for removal out of (z0, z1) or past their
// lifetime. The rows never overlap; saying so lets the loop run in vector registers.
void Advance(size_t n, float dt, float* __restrict x, float* __restrict y, float* __restrict z,
             const float* __restrict vx, const float* __restrict vy, const float* __restrict vz, float* __restrict age,
             const float* __restrict life, float z0, float z1, uint32_t* __restrict dead) {
    for (size_t i = 0; i < n; ++i) {
        x[i] += vx[i] * dt;
        y[i] += vy[i] * dt;
        z[i] += vz[i] * dt;
        age[i] += dt;
        dead[i] = uint32_t((z[i] <= z0) | (z[i] >= z1) | (age[i] >= life[i]));
    }
}

// Lowest and highest of v[0..n).
void MinMax(const float* v, size_t n, float& lo, float& hi) {
    size_t i = 0;
    lo = kUnbounded;
    hi = -kUnbounded;
#if defined(__SSE2__)
    // four lanes at a time: the compiler may not turn a < b ? a : b into a vector minimum itself,
    // since it must assume NaN
    __m128 l = _mm_set1_ps(kUnbounded), h = _mm_set1_ps(-kUnbounded);
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(v + i);
        l = _mm_min_ps(l, x);
        h = _mm_max_ps(h, x);
    }
    alignas(16) float ls[4], hs[4];
    _mm_store_ps(ls, l);
    _mm_store_ps(hs, h);
    for (int k = 0; k < 4; ++k) {
        lo = std::min(lo, ls[k]);
        hi = std::max(hi, hs[k]);
    }
#endif
    for (; i < n; ++i) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// the pool

bool ShotPool::Fire(const Vec3& position, const Vec3& velocity, float lifetime) {
    if (Live() >= capacity) return false;
    if (!Finite(position) || !Finite(velocity)) return false;
    x_.push_back(position.x);
    y_.push_back(position.y);
    z_.push_back(position.z);
    vx_.push_back(velocity.x);
    vy_.push_back(velocity.y);
    vz_.push_back(velocity.z);
    age_.push_back(0);
    life_.push_back(lifetime > 0 ? lifetime : kUnbounded); // NaN too: no lifetime
    serial_.push_back(nextSerial_++);
    dead_.push_back(0);
    return true;
}

int ShotPool::Live() const { return int(x_.size()); }

void ShotPool::Clear() {
    for (auto* v : {&x_, &y_, &z_, &vx_, &vy_, &vz_, &age_, &life_}) v->clear();
    serial_.clear();
    dead_.clear();
    touching_.clear();
    ++clears_;
}

void ShotPool::OnUpdate() { Step(DeltaTime()); }

// Hidden: what touched the pool's bullets stops touching them, silently, as colliders do.
void ShotPool::OnDisable() { touching_.clear(); }

void ShotPool::Refresh() {
    if (refreshed_ && tagSeen_ == tag && wallSeen_ == wallTags && eraserSeen_ == eraserTags && layerSeen_ == layer)
        return;
    refreshed_ = true;
    tagSeen_ = tag;
    wallSeen_ = wallTags;
    eraserSeen_ = eraserTags;
    layerSeen_ = layer;
    tagId_ = InternTag(tag);
    removerIds_.clear();
    for (const std::string& t : wallTags) removerIds_.push_back(InternTag(t));
    for (const std::string& t : eraserTags) removerIds_.push_back(InternTag(t));
    World& w = world();
    layerMask_ = w.LayerMask(w.LayerIndex(layer));
}

void ShotPool::Step(float dt) {
    if (!gameObject()->activeInHierarchy()) return;
    if (!(dt > 0)) return; // paused: nothing moves and nothing touches
    Refresh();

    // Move, age and retire by range and time in one branch-free pass.
    const size_t n = x_.size();
    Advance(n, dt, x_.data(), y_.data(), z_.data(), vx_.data(), vy_.data(), vz_.data(), age_.data(), life_.data(), minZ,
            maxZ, dead_.data());
    const uint32_t* dead = dead_.data();
    unsigned retired = 0;
    for (size_t i = 0; i < n; ++i) retired += dead[i];
    if (retired) RemoveMarked();
    if (x_.empty()) {
        touching_.clear();
        return;
    }
    Contacts();
}

void ShotPool::RemoveMarked() {
    // from the back, so a row moved into a hole has been looked at already
    for (size_t i = x_.size(); i-- > 0;) {
        if (!dead_[i]) continue;
        for (auto* v : {&x_, &y_, &z_, &vx_, &vy_, &vz_, &age_, &life_}) SwapRemove(*v, i);
        SwapRemove(serial_, i);
        SwapRemove(dead_, i);
    }
}

ShotReceiver* ShotPool::ReceiverOf(ColliderId id, GameObject* o) {
    if (id >= receivers_.size()) receivers_.resize(size_t(id) + 1);
    ReceiverSlot& s = receivers_[id];
    // objects gain components only while being built (or in tests): the count tells a stale entry
    if (!(s.object == o->id()) || s.components != o->components().size()) {
        s.object = o->id();
        s.components = o->components().size();
        s.receiver = nullptr;
        for (const auto& c : o->components())
            if (auto* r = dynamic_cast<ShotReceiver*>(c.get())) {
                s.receiver = r;
                break;
            }
    }
    return s.receiver;
}

// The broad phase hands over the few volumes within the bullets' bounds; walls, erasers and
// receivers among them are tested against every bullet, a pass per volume that the compiler can
// vectorise, marking one bit per volume in each bullet's word.
void ShotPool::Contacts() {
    World& w = world();
    ContactWorld& cw = w.contacts();
    const size_t n = x_.size();
    const float* px = x_.data();
    const float* py = y_.data();
    const float* pz = z_.data();
    const float r = std::fabs(radius);
    Vec3 lo, hi;
    MinMax(px, n, lo.x, hi.x);
    MinMax(py, n, lo.y, hi.y);
    MinMax(pz, n, lo.z, hi.z);
    candidates_.clear();
    cw.QueryBox(lo - Vec3(r), hi + Vec3(r), layerMask_, candidates_);
    targets_.clear();
    for (ColliderId id : candidates_) {
        Collider* c = w.ColliderOf(id);
        GameObject* o = c ? c->gameObject() : nullptr;
        if (!o || !o->activeInHierarchy()) continue;
        Target t{id, o->id(), nullptr, TargetKind::Wall, Vec3(0), Vec3(0)};
        const TagId tg = o->tagId();
        if (std::find(removerIds_.begin(), removerIds_.end(), tg) == removerIds_.end()) {
            t.receiver = ReceiverOf(id, o);
            if (!t.receiver) continue;
            t.kind = TargetKind::Receiver;
        }
        if (!cw.BoundsOf(id, t.lo, t.hi)) continue;
        t.lo -= Vec3(r);
        t.hi += Vec3(r);
        targets_.push_back(t);
    }
    if (targets_.empty()) {
        touching_.clear();
        return;
    }

    hits_.clear();
    marks_.resize(n);
    uint32_t* mark = marks_.data();
    constexpr size_t kGroup = 32; // volumes per pass over the marks
    for (size_t g = 0; g < targets_.size(); g += kGroup) {
        const size_t ge = std::min(targets_.size(), g + kGroup);
        std::fill(mark, mark + n, 0u);
        for (size_t ti = g; ti < ge; ++ti) {
            const Target& t = targets_[ti];
            const float ax = t.lo.x, ay = t.lo.y, az = t.lo.z, bx = t.hi.x, by = t.hi.y, bz = t.hi.z;
            const uint32_t bit = 1u << (ti - g);
            for (size_t i = 0; i < n; ++i) {
                const bool in =
                    (px[i] >= ax) & (px[i] <= bx) & (py[i] >= ay) & (py[i] <= by) & (pz[i] >= az) & (pz[i] <= bz);
                mark[i] |= in ? bit : 0u;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            for (uint32_t m = mark[i]; m; m &= m - 1) {
                const uint32_t ti = uint32_t(g) + uint32_t(std::countr_zero(m));
                if (cw.TouchesSphere(targets_[ti].id, Vec3(px[i], py[i], pz[i]), r)) hits_.push_back({uint32_t(i), ti});
            }
        }
    }

    // Receivers may do anything: hide the pool, clear it, fire into it (rows are only appended
    // then, so the rows met here stay where they are until the removal at the end).
    touchingNext_.clear();
    const uint32_t clears = clears_;
    bool removed = false;
    for (const Hit& h : hits_) {
        if (clears_ != clears || !gameObject()->activeInHierarchy()) break;
        if (dead_[h.row]) continue;
        const Target& t = targets_[h.target];
        if (t.kind == TargetKind::Wall) {
            dead_[h.row] = 1;
            removed = true;
            continue;
        }
        const Touch key{serial_[h.row], t.object.Bits()};
        if (std::find(touchingNext_.begin(), touchingNext_.end(), key) != touchingNext_.end()) continue;
        if (std::binary_search(touching_.begin(), touching_.end(), key)) {
            touchingNext_.push_back(key); // still touching: no second call
            continue;
        }
        GameObject* o = w.Resolve(t.object);
        if (!o || !o->activeInHierarchy()) continue; // hidden by an earlier call of this step
        const ShotInfo info{PositionOf(int(h.row)), VelocityOf(int(h.row)), tagId_, this};
        if (t.receiver->OnShotContact(info)) {
            if (clears_ != clears) break;
            dead_[h.row] = 1;
            removed = true;
        } else {
            touchingNext_.push_back(key);
        }
    }
    if (clears_ != clears) return; // Clear has reset everything, the touches too
    std::sort(touchingNext_.begin(), touchingNext_.end());
    touching_.swap(touchingNext_);
    if (!gameObject()->activeInHierarchy()) touching_.clear(); // hidden meanwhile: those touches ended
    if (removed) RemoveMarked();
}

// ---------------------------------------------------------------------------------------------
// the controllers

namespace {

enum class VolleyKind { Ring, Fan, Scatter, Unknown };
VolleyKind VolleyKindOf(const std::string& k) {
    if (k == "Ring") return VolleyKind::Ring;
    if (k == "Fan") return VolleyKind::Fan;
    if (k == "Scatter") return VolleyKind::Scatter;
    return VolleyKind::Unknown;
}

// Two unit vectors across the centre direction d: u the controller's right as seen along d, v its
// up. Angles about d are measured from u toward v.
void Across(const Vec3& d, const Quat& rot, Vec3& u, Vec3& v) {
    Vec3 a = glm::cross(rot * Vec3(0, 1, 0), d);
    if (glm::dot(a, a) < 1e-10f) {
        const Vec3 right = rot * Vec3(1, 0, 0);
        a = right - d * glm::dot(right, d);
        if (glm::dot(a, a) < 1e-10f) a = glm::cross(d, Vec3(0, 0, 1));
        if (glm::dot(a, a) < 1e-10f) a = glm::cross(d, Vec3(1, 0, 0));
    }
    u = glm::normalize(a);
    v = glm::cross(d, u);
}

// The direction `tilt` degrees off d, turned `turn` degrees about it.
Vec3 Tilted(const Vec3& d, const Vec3& u, const Vec3& v, float tilt, float turn) {
    const float t = glm::radians(tilt), p = glm::radians(turn);
    return d * std::cos(t) + (u * std::cos(p) + v * std::sin(p)) * std::sin(t);
}

float Sane(float f, float fallback = 0) { return std::isfinite(f) ? f : fallback; }

bool CheckController(const ShotController& c, std::string& err) {
    if (VolleyKindOf(c.kind) == VolleyKind::Unknown)
        return err = "unknown kind '" + c.kind + "' (Ring, Fan or Scatter)", false;
    if (!c.pool) return err = "no pool: 'pool' must name an object with a ShotPool", false;
    return true;
}

} // namespace

void ShotController::StartShoot() {
    StopAllSequences();
    volleysFired = 0;
    if (!gameObject()->activeInHierarchy()) return;
    routine_ = StartSequence(Routine());
}

void ShotController::StopShoot() { StopAllSequences(); }

bool ShotController::Firing() const { return routine_.Running(); }

Sequence ShotController::Routine() {
    if (startDelay > 0) co_await WaitOn(GameClock(), double(startDelay));
    const int n = volleys > 0 ? volleys : INT_MAX;
    // the interval is read again at each wait: a change applies to the next one
    co_await Volley(
        n, [this] { return std::max(0.f, Sane(interval)); }, GameClock(), [this](int) { FireVolley(); });
}

int ShotController::FireVolley() {
    GameObject* self = gameObject();
    if (!self->activeInHierarchy()) return 0;
    const VolleyKind k = VolleyKindOf(kind);
    const int volley = volleysFired++;
    const Vec3 origin = self->position();
    const Quat rot = self->rotation();
    Vec3 d = rot * Vec3(0, 0, 1);
    if (aimAtPlayer)
        if (GameObject* player = world().FindWithTag("Player")) {
            const Vec3 to = player->position() - origin;
            if (glm::dot(to, to) > 1e-12f) d = glm::normalize(to);
        }
    Vec3 u, v;
    Across(d, rot, u, v);

    ShotPool* p = pool.get();
    const float s = Sane(speed);
    const float life = Sane(lifetime);
    int fired = 0;
    auto shoot = [&](const Vec3& dir) {
        if (p && p->Fire(origin, dir * s, life)) ++fired;
    };
    const int n = std::max(0, count);
    switch (k) {
    case VolleyKind::Ring: {
        const float tilt = std::clamp(Sane(cone), 0.f, 180.f);
        const float turn = Sane(spin) * float(volley);
        for (int j = 0; j < n - std::max(0, gap); ++j) shoot(Tilted(d, u, v, tilt, turn + 360.f * float(j) / float(n)));
        break;
    }
    case VolleyKind::Fan: {
        const float across = Sane(spread);
        const float turn = Sane(roll) + Sane(sweep) * float(volley);
        for (int j = 0; j < n; ++j) {
            const float t = n == 1 ? 0.f : -across * 0.5f + across * float(j) / float(n - 1);
            shoot(Tilted(d, u, v, t, turn));
        }
        break;
    }
    case VolleyKind::Scatter: {
        // uniform over the cap within `cone` degrees of d
        const float c = std::cos(glm::radians(std::clamp(Sane(cone), 0.f, 180.f)));
        Random& rng = GlobalRandom();
        for (int j = 0; j < n; ++j) {
            const float cosT = 1.f - rng.Value() * (1.f - c);
            const float turn = rng.Range(0.f, 360.f);
            shoot(Tilted(d, u, v, glm::degrees(std::acos(std::clamp(cosT, -1.f, 1.f))), turn));
        }
        break;
    }
    case VolleyKind::Unknown: LogOnce("ShotController on " + self->name() + ": unknown kind '" + kind + "'"); break;
    }
    if (fired > 0)
        if (AudioSource* src = source.get()) src->PlayOneShot(shotClip.empty() ? src->clip : shotClip);
    world().Trace("shot_volley", {{"name", self->name()}, {"kind", kind}, {"fired", fired}});
    return fired;
}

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
            .Field("eraserTags", &ShotPool::eraserTags)
            .Field("layer", &ShotPool::layer)
            .Op("Clear", &ShotPool::Clear);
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
            .Op("StopShoot", &ShotController::StopShoot)
            .Check(&CheckController);
    });
}

} // namespace rf
