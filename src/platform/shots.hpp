// Bullet patterns: shot controllers laid out in a scene, and the pools of bullets they fire.
//
// A pattern bullet is not a scene object: a ShotPool keeps its bullets as rows of dense arrays
// (position, velocity, age), moves them in one loop, tests them against the few trigger volumes
// that matter (the ship, walls, erasers) through the contact system, and the window draws each
// pool as one instanced batch.
//
// Scene use:
//   {"name": "PatternPool", "components": [{"type": "ShotPool", "capacity": 2000, "color": [1, 0.3, 0.8, 1]}]}
//   {"name": "Spiral", "active": false, "components": [{"type": "ShotController", "kind": "Ring",
//        "pool": {"ref": "PatternPool"}, "count": 24, "gap": 3, "cone": 35, "spin": 8,
//        "interval": 0.25, "speed": 14, "aimAtPlayer": true}]}
// Game code activates the controller's object and calls StartShoot; later StopShoot and hides it.
#pragma once

#include "platform/components.hpp"
#include "platform/object.hpp"
#include "platform/sequence.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rf {

class ShotPool;

// One bullet as a receiver sees it when it is touched.
struct ShotInfo {
    Vec3 position{0};
    Vec3 velocity{0};
    TagId tag = 0; // the pool's tag ("Bullet_Boss_1" unless the scene says otherwise)
    const ShotPool* pool = nullptr;
};

// Implemented by a behaviour whose object pattern bullets can hit (the ship). Called once when a
// bullet starts touching one of the object's trigger volumes, like a contact enter; the answer
// says whether the bullet is used up (removed) or flies on.
class ShotReceiver {
public:
    virtual ~ShotReceiver() = default;
    virtual bool OnShotContact(const ShotInfo& shot) = 0;
};

// A pool of pattern bullets on a scene object. While the object is inactive in the hierarchy (the
// boss is dead) its bullets are hidden and frozen, and bullets fired into it stay hidden. A bullet is
// removed when its world z leaves [minZ, maxZ], when its lifetime runs out, when it touches a volume
// of an object tagged with one of `wallTags` or `eraserTags`, and when a ShotReceiver uses it up.
class ShotPool : public Behaviour {
public:
    int capacity = 1000; // bullets at once; a volley into a full pool fires what fits
    float radius = 0.4f; // trigger sphere of one bullet, world units
    std::string tag = "Bullet_Boss_1";
    MeshRef mesh{"sphere"}; // look of every bullet
    Color color{1.f, 0.35f, 0.75f, 1.f};
    float scale = 0.8f;   // drawn size
    bool emission = true; // drawn unlit and bright so it reads against the road
    float minZ = -15.f, maxZ = 100.f;
    std::vector<std::string> wallTags{"Wall", "Wall_Boss3"};
    std::vector<std::string> eraserTags; // e.g. a returned special shot clears what it flies through
    std::string layer = "BossBullet";    // bullets touch the volumes this collision layer touches

    // Adds one bullet; false when the pool is full. A lifetime of 0 or less never runs out; a
    // position or velocity that is not finite is refused.
    bool Fire(const Vec3& position, const Vec3& velocity, float lifetime);
    int Live() const; // bullets in flight
    void Clear();     // removes every bullet

    // The bullets in flight, for drawing and tests; rows are in no set order and a step reorders them.
    Vec3 PositionOf(int row) const { return {x_[size_t(row)], y_[size_t(row)], z_[size_t(row)]}; }
    Vec3 VelocityOf(int row) const { return {vx_[size_t(row)], vy_[size_t(row)], vz_[size_t(row)]}; }
    float AgeOf(int row) const { return age_[size_t(row)]; }

    // Moves every bullet by dt seconds, retires those out of range or time, then meets the volumes
    // they touch. The per-frame hook calls it with the frame time; a hidden pool does nothing.
    void Step(float dt);
    void OnUpdate() override;
    void OnDisable() override;

private:
    enum class TargetKind : uint8_t { Wall, Receiver };
    struct Target {
        ColliderId id;
        ObjectId object;
        ShotReceiver* receiver; // for Receiver
        TargetKind kind;
        Vec3 lo, hi; // the collider's bounds grown by the bullet radius
    };
    struct Hit {
        uint32_t row, target;
    };
    // A bullet and an object it touched without being used up: no second call while it stays.
    struct Touch {
        uint32_t serial;
        uint64_t object;
        auto operator<=>(const Touch&) const = default;
    };
    struct ReceiverSlot {
        ObjectId object;
        size_t components = 0;
        ShotReceiver* receiver = nullptr;
    };

    void Contacts();
    void RemoveMarked();
    void Refresh(); // tag ids from the tag fields, when those changed
    ShotReceiver* ReceiverOf(ColliderId id, GameObject* o);

    // one row per bullet
    std::vector<float> x_, y_, z_, vx_, vy_, vz_, age_, life_;
    std::vector<uint32_t> serial_;
    std::vector<uint32_t> dead_; // marked for removal in this step (a word each: the step runs in vector registers)
    uint32_t nextSerial_ = 0;
    uint32_t clears_ = 0; // counts Clear calls, so a step notices one made by a receiver

    std::vector<Touch> touching_, touchingNext_;
    std::vector<ColliderId> candidates_;
    std::vector<Target> targets_;
    std::vector<Hit> hits_;
    std::vector<uint32_t> marks_;         // per bullet, a bit per volume its bounds reach
    std::vector<ReceiverSlot> receivers_; // by collider id

    std::string tagSeen_;
    std::vector<std::string> wallSeen_, eraserSeen_;
    std::string layerSeen_;
    bool refreshed_ = false;
    TagId tagId_ = 0;
    std::vector<TagId> removerIds_; // walls and erasers alike: a bullet that touches one is gone
    uint32_t layerMask_ = ~0u;
};

// Fires one pattern into a pool, volley after volley, as a sequence on its own object: deactivating
// the object ends the routine; bullets already fired fly on. A controller inactive in the hierarchy
// fires nothing.
//  - "Ring": `count` bullets evenly spaced about the centre direction, each tilted `cone` degrees
//    from it, `gap` consecutive slots left out; the ring turns by `spin` degrees each volley.
//  - "Fan": `count` bullets over `spread` degrees across the centre direction; the fan's roll starts
//    at `roll` and turns by `sweep` each volley.
//  - "Scatter": `count` bullets in random directions within `cone` degrees of the centre.
// The centre direction is the controller's forward, or with `aimAtPlayer` the direction to the
// object tagged "Player" at each volley. Bullets start at the controller's world position.
class ShotController : public Behaviour {
public:
    std::string kind = "Ring"; // "Ring", "Fan" or "Scatter"
    Ref<ShotPool> pool;
    float startDelay = 0.f; // game seconds before the first volley
    float interval = 0.5f;  // game seconds between volleys
    int volleys = 0;        // 0: until stopped
    float speed = 12.f;
    float lifetime = 10.f;
    bool aimAtPlayer = false;
    int count = 12;
    float cone = 30.f;
    int gap = 0;
    float spin = 0.f;
    float spread = 60.f;
    float roll = 0.f;
    float sweep = 0.f;
    Ref<AudioSource> source; // optional shot sound, played once per volley
    ClipRef shotClip;        // optional; the source's own clip when empty

    void StartShoot();    // (re)starts from the first volley after startDelay
    void StopShoot();     // no further volley
    bool Firing() const;  // a routine runs
    int volleysFired = 0; // since the last StartShoot, for the trace and tests

    Sequence Routine();

    // One volley now, as the routine fires it (the volley count goes up); the bullets fired.
    int FireVolley();

private:
    SeqHandle routine_;
};

} // namespace rf
