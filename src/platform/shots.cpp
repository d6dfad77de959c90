// Bullet patterns: the dense bullet store of a pool, its contacts, and the controllers' volleys.
#include "platform/shots.hpp"

#include "platform/log.hpp"
#include "platform/mathx.hpp"
#include "platform/random.hpp"
#include "platform/registry.hpp"
#include "platform/sequence_helpers.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace rf {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

template <class T> void SwapRemove(std::vector<T>& v, size_t i) {
    v[i] = v.back();
    v.pop_back();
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
    life_.push_back(lifetime > 0 ? lifetime : kInf); // NaN too: no lifetime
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

    // Move, age and retire by range and time in one pass; the bounds of what is left come along.
    const size_t n = x_.size();
    float* px = x_.data();
    float* py = y_.data();
    float* pz = z_.data();
    const float* vx = vx_.data();
    const float* vy = vy_.data();
    const float* vz = vz_.data();
    float* age = age_.data();
    const float* life = life_.data();
    uint8_t* dead = dead_.data();
    const float z0 = minZ, z1 = maxZ;
    float lox = kInf, loy = kInf, loz = kInf, hix = -kInf, hiy = -kInf, hiz = -kInf;
    size_t retired = 0;
    for (size_t i = 0; i < n; ++i) {
        const float x = px[i] + vx[i] * dt, y = py[i] + vy[i] * dt, z = pz[i] + vz[i] * dt;
        const float a = age[i] + dt;
        px[i] = x;
        py[i] = y;
        pz[i] = z;
        age[i] = a;
        const bool out = !(z > z0 && z < z1) || a >= life[i];
        dead[i] = uint8_t(out);
        retired += out;
        if (!out) {
            lox = std::min(lox, x);
            hix = std::max(hix, x);
            loy = std::min(loy, y);
            hiy = std::max(hiy, y);
            loz = std::min(loz, z);
            hiz = std::max(hiz, z);
        }
    }
    if (retired) RemoveMarked();
    if (x_.empty()) {
        touching_.clear();
        return;
    }
    Contacts(lox, loy, loz, hix, hiy, hiz);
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
// receivers among them are tested against every bullet, in blocks the compiler can vectorise.
void ShotPool::Contacts(float lox, float loy, float loz, float hix, float hiy, float hiz) {
    World& w = world();
    ContactWorld& cw = w.contacts();
    const float r = std::fabs(radius);
    candidates_.clear();
    cw.QueryBox(Vec3(lox - r, loy - r, loz - r), Vec3(hix + r, hiy + r, hiz + r), layerMask_, candidates_);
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
    const size_t n = x_.size();
    const float* px = x_.data();
    const float* py = y_.data();
    const float* pz = z_.data();
    constexpr size_t kBlock = 8;
    for (uint32_t ti = 0; ti < targets_.size(); ++ti) {
        const Target& t = targets_[ti];
        const float ax = t.lo.x, ay = t.lo.y, az = t.lo.z, bx = t.hi.x, by = t.hi.y, bz = t.hi.z;
        auto exact = [&](size_t i) {
            if (cw.TouchesSphere(t.id, Vec3(px[i], py[i], pz[i]), r)) hits_.push_back({uint32_t(i), ti});
        };
        size_t j = 0;
        for (; j + kBlock <= n; j += kBlock) {
            int in[kBlock];
            int any = 0;
            for (size_t k = 0; k < kBlock; ++k) {
                const size_t i = j + k;
                in[k] = (px[i] >= ax) & (px[i] <= bx) & (py[i] >= ay) & (py[i] <= by) & (pz[i] >= az) & (pz[i] <= bz);
                any |= in[k];
            }
            if (any)
                for (size_t k = 0; k < kBlock; ++k)
                    if (in[k]) exact(j + k);
        }
        for (; j < n; ++j)
            if ((px[j] >= ax) & (px[j] <= bx) & (py[j] >= ay) & (py[j] <= by) & (pz[j] >= az) & (pz[j] <= bz)) exact(j);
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

enum class Kind { Ring, Fan, Scatter, Unknown };
Kind KindOf(const std::string& k) {
    if (k == "Ring") return Kind::Ring;
    if (k == "Fan") return Kind::Fan;
    if (k == "Scatter") return Kind::Scatter;
    return Kind::Unknown;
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
    if (KindOf(c.kind) == Kind::Unknown) return err = "unknown kind '" + c.kind + "' (Ring, Fan or Scatter)", false;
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
    const Kind k = KindOf(kind);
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
    case Kind::Ring: {
        const float tilt = std::clamp(Sane(cone), 0.f, 180.f);
        const float turn = Sane(spin) * float(volley);
        for (int j = 0; j < n - std::max(0, gap); ++j) shoot(Tilted(d, u, v, tilt, turn + 360.f * float(j) / float(n)));
        break;
    }
    case Kind::Fan: {
        const float across = Sane(spread);
        const float turn = Sane(roll) + Sane(sweep) * float(volley);
        for (int j = 0; j < n; ++j) {
            const float t = n == 1 ? 0.f : -across * 0.5f + across * float(j) / float(n - 1);
            shoot(Tilted(d, u, v, t, turn));
        }
        break;
    }
    case Kind::Scatter: {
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
    case Kind::Unknown: LogOnce("ShotController on " + self->name() + ": unknown kind '" + kind + "'"); break;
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
