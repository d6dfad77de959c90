// Trigger contacts: overlap tests between world-space boxes and spheres, with enter/stay/exit events per
// step.
#pragma once

#include "platform/types.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace rf {

enum class ShapeKind : uint8_t { Box, Sphere };

// A collider volume in world space. The engine copies these in from the scene before every step, so the
// contact code never needs to know about objects, parents or scale.
struct ColliderShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0};
    Vec3 halfExtents{0.5f};    // box, already multiplied by the object's world scale (sign is ignored)
    Quat rotation{1, 0, 0, 0}; // box orientation; normalised here, a zero or NaN one counts as identity
    float radius = 0.5f;       // sphere, already scaled (sign is ignored)
};

// v == Vec3(0), either sign of zero, without three float compares and their NaN branches (a
// collider's centre offset, tested every step).
inline bool IsZeroVec(const Vec3& v) {
    uint32_t x, y, z;
    std::memcpy(&x, &v.x, 4);
    std::memcpy(&y, &v.y, 4);
    std::memcpy(&z, &v.z, 4);
    return ((x | y | z) & 0x7fffffffu) == 0;
}

// Exact overlap of two world-space volumes; touching counts. Sphere-sphere by distance, sphere-box by the
// closest point on the box, box-box by the 15-axis separating axis test. Usable for one-off queries.
bool ShapesOverlap(const ColliderShape& a, const ColliderShape& b);

using ColliderId = uint32_t; // dense slot index, handed out again after Remove

struct ContactEvent {
    enum Kind : uint8_t { Enter, Stay, Exit } kind;
    ColliderId a, b; // a is always the lower id of the pair
    bool operator==(const ContactEvent&) const = default;
};

// All trigger volumes of a scene and the pairs of them that overlapped on the last step.
//
// Event rules the game's trigger callbacks rely on:
//  - Enter once when an overlap begins, and Stay on every step the pair overlaps, the entry step included.
//  - Exit only when the volumes separate. Disabling or removing a collider, or changing layers so the
//    pair is filtered out, ends its overlaps silently; overlapping again later gives a fresh Enter.
//  - Per step: all Enters, then all Stays, then all Exits; within a kind, by the order in which the pairs
//    began overlapping (pairs beginning on the same step: by (a, b)). Same inputs, same events.
//
// Calls with unknown or removed ids are ignored and queries on them return false; a layer above 31 is
// treated as 31. Ids freed by Remove are handed out again, most recent first.
class ContactWorld {
public:
    // A new collider takes part only once it has been enabled and given a shape.
    ColliderId Add(uint32_t layer = 0, uint32_t mask = 0xffffffffu);
    void Remove(ColliderId id);
    void SetEnabled(ColliderId id, bool enabled);
    bool Enabled(ColliderId id) const;
    // A pair is tested only if each side's mask has the other side's layer bit. Takes effect on the next
    // Step; a pair that no longer passes then ends without Exit.
    void SetLayer(ColliderId id, uint32_t layer, uint32_t mask);
    // Called for every enabled collider every step, so it only stores the fields; bounds are built in Step.
    void SetShape(ColliderId id, const ColliderShape& shape);
    // The same for one kind, from the fields themselves.
    void SetSphere(ColliderId id, const Vec3& center, float radius) {
        if (Valid(id)) SetSphereOfLive(id, center, radius);
    }
    // The same for an id the caller holds from Add and has not removed (a collider's own, every step).
    void SetSphereOfLive(ColliderId id, const Vec3& center, float radius) {
        // stored only when it changes: a byte store may alias anything, and the compiler would
        // reload every array after it
        if (kind_[id] != uint8_t(ShapeKind::Sphere)) kind_[id] = uint8_t(ShapeKind::Sphere);
        MoveSphere(id, center, radius);
        if (!(state_[id] & kShaped)) MarkShaped(id);
    }
    // The same for an id already given a sphere: the centre, the radius and its bounds in its
    // layer's list are stored, and nothing else is looked at (a live collider's every step).
    void MoveSphere(ColliderId id, const Vec3& center, float radius) { Spheres().Move(id, center, radius); }
    // NaN shapes get empty bounds at +inf: they sort last and never touch anything. (A sphere's
    // setters leave its NaN bounds as they are, which no compare admits either; the sort, which
    // needs keys in order, empties them.)
    static void EmptyIfNaN(Vec3& lo, Vec3& hi) {
        if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) {
            lo = Vec3(std::numeric_limits<float>::infinity());
            hi = -lo;
        }
    }
    // MoveSphere for a pass over many: the arrays it writes, taken once. Valid until the next Add,
    // Step or QueryBox.
    class SphereWriter {
    public:
        void Move(ColliderId id, const Vec3& center, float radius) const {
            const float r = std::fabs(radius);
            // float by float: a copy of the whole vector is made of integer moves, which may alias
            // anything, and the compiler would reload every array after it
            const Vec3 c = center;
            Vec3& to = center_[id];
            to.x = c.x;
            to.y = c.y;
            to.z = c.z;
            radius_[id] = r;
            const Vec3 e(r);
            const Vec3 lo = c - e, hi = c + e; // NaN ones too: see EmptyIfNaN
            const uint32_t p = pos_[id];
            minX_[p] = lo.x;
            maxX_[p] = hi.x;
            minY_[p] = lo.y;
            maxY_[p] = hi.y;
            minZ_[p] = lo.z;
            maxZ_[p] = hi.z;
        }

    private:
        friend class ContactWorld;
        Vec3* center_;
        float* radius_;
        const uint32_t* pos_;
        float *minX_, *maxX_, *minY_, *maxY_, *minZ_, *maxZ_;
    };
    SphereWriter Spheres() {
        SphereWriter w;
        w.center_ = center_.data();
        w.radius_ = radius_.data();
        w.pos_ = pos_.data();
        float* a = arena_.data();
        const size_t s = rowStride_;
        w.minX_ = a + kMinX * s;
        w.maxX_ = a + kMaxX * s;
        w.minY_ = a + kMinY * s;
        w.maxY_ = a + kMaxY * s;
        w.minZ_ = a + kMinZ * s;
        w.maxZ_ = a + kMaxZ * s;
        return w;
    }
    void SetBox(ColliderId id, const Vec3& center, const Vec3& halfExtents, const Quat& rotation) {
        if (!Valid(id)) return;
        StoreBox(id, center, glm::abs(halfExtents), rotation); // a mirrored object has negative scale
        MarkStale(id); // a box's bounds need its rotation: built in Step, once for all of them
        if (!(state_[id] & kShaped)) MarkShaped(id);
    }

    // One physics step: replaces `out` with this step's events. Allocates only while buffers grow.
    void Step(std::vector<ContactEvent>& out);

    // State as of the last Step, minus pairs ended since by disabling or removing one side.
    bool Overlapping(ColliderId a, ColliderId b) const;
    size_t PairCount() const;

    // Queries for volumes that are not colliders (pattern bullets): the live colliders (enabled and
    // shaped) on a layer in `layerMask` whose bounds overlap the box [lo, hi]: spheres as the sphere
    // setters left them, other shapes as they stood at the last Step (or when they joined since).
    // Appended to `out` in ascending id order. Uses the bounds the colliders keep in their layers'
    // lists, so a query after a Step costs a scan of those layers' bounds and nothing more.
    void QueryBox(const Vec3& lo, const Vec3& hi, uint32_t layerMask, std::vector<ColliderId>& out);
    // The bounds of a collider that the last QueryBox returned, and the exact test of a sphere
    // against its volume; false for anything else.
    bool BoundsOf(ColliderId id, Vec3& lo, Vec3& hi) const;
    bool TouchesSphere(ColliderId id, const Vec3& center, float radius) const;

private:
    static constexpr uint8_t kAlive = 1, kEnabled = 2, kShaped = 4, kLive = 7;
    static constexpr uint8_t kUnlisted = 0xff;
    static constexpr size_t kLayers = 32;

    // Colliders of one layer, kept in ascending order of bounds min z from the last sort so that the
    // next sort only has to fix up what moved. Their bounds are in the arena, at [at, at + cap) of
    // every row, in list order; a member keeps its place there through sorts and membership
    // changes (pos_), so a sphere's setter writes its bounds straight into it.
    struct Layer {
        std::vector<ColliderId> ids;
        std::vector<float> sortedKey; // min z at the last sort; NaN for colliders that joined since
        uint32_t maskUnion = 0;       // OR of the members' masks: which layers this one can touch at all
        uint32_t at = 0, cap = 0;     // its range of the arena's rows
        bool stale = false;           // a member's shape was set without its bounds (boxes)
    };
    enum Row : size_t { kMinX, kMaxX, kMinY, kMaxY, kMinZ, kMaxZ, kRows };
    // The bounds a shape gets. `p` is the collider's place in the min x row, `stride` the distance
    // between rows.
    static void StoreBounds(float* p, size_t stride, Vec3 lo, Vec3 hi) {
        EmptyIfNaN(lo, hi);
        p[kMinX * stride] = lo.x;
        p[kMaxX * stride] = hi.x;
        p[kMinY * stride] = lo.y;
        p[kMaxY * stride] = hi.y;
        p[kMinZ * stride] = lo.z;
        p[kMaxZ * stride] = hi.z;
    }
    float* RowOf(const Layer& ly, Row r) { return arena_.data() + r * rowStride_ + ly.at; }
    const float* RowOf(const Layer& ly, Row r) const { return arena_.data() + r * rowStride_ + ly.at; }
    // A box's fields, noting what changed: a new rotation or size means new axes and extents (see
    // BoundOne), and any change, the kind's included, that the exact test's answer of the last step no
    // longer holds (see TestPair). Compared bit for bit: only the very same inputs give the same answer.
    void StoreBox(ColliderId id, const Vec3& center, const Vec3& half, const Quat& rotation) {
        const bool wasBox = kind_[id] == uint8_t(ShapeKind::Box);
        const bool turned = !wasBox || std::memcmp(&half_[id], &half, sizeof half) != 0 ||
                            std::memcmp(&rot_[id], &rotation, sizeof rotation) != 0;
        if (turned || std::memcmp(&center_[id], &center, sizeof center) != 0) {
            if (!wasBox) kind_[id] = uint8_t(ShapeKind::Box);
            center_[id] = center;
            half_[id] = half;
            rot_[id] = rotation;
            changedFor_[id] = stamp_ + 1; // the next step's
            if (turned) axesStale_[id] = 1;
        }
    }
    void MarkStale(ColliderId id) {
        if (listedIn_[id] != kUnlisted) layers_[listedIn_[id]].stale = true;
    }
    struct PairSlot {
        uint64_t key;          // lo << 32 | hi; kEmptyKey marks a free slot
        uint32_t genLo, genHi; // generations of both sides when the pair began; a mismatch means it ended
        uint32_t seen;         // stamp of the last step that found the pair overlapping
        uint32_t fresh;        // nonzero while Step handles a pair that began on that step
    };
    struct SortItem {
        float key;
        uint32_t pos;
    };
    enum class Sweep : uint8_t { Brute, SortedZ };
    struct LayerPair {
        uint8_t a, b;
        Sweep how;
    };
    // A layer some pair of the plan searches: its bounds are needed each step, and sorted for a
    // sorted sweep.
    struct PlannedLayer {
        uint8_t layer;
        bool sorted;
    };

    bool Valid(ColliderId id) const { return id < state_.size() && (state_[id] & kAlive); }
    bool Live(ColliderId id) const { return state_[id] == kLive; }
    bool Admits(ColliderId a, ColliderId b) const {
        return ((mask_[a] >> layer_[b]) & 1u) && ((mask_[b] >> layer_[a]) & 1u);
    }
    void EndOverlaps(ColliderId id);
    void MarkShaped(ColliderId id);
    void MarkLayerDirty(ColliderId id) {
        if (listedIn_[id] != kUnlisted) dirtyLayers_ |= 1u << listedIn_[id];
        membershipDirty_ = true;
    }
    void RebuildMembership();
    void MakePlan();
    void Relayout(const uint32_t (&need)[kLayers]);
    void BoundOne(ColliderId id);
    void ComputeBounds(Layer& layer);
    void SortLayer(Layer& layer);
    void TestPair(ColliderId a, ColliderId b);
    bool Touching(ColliderId a, ColliderId b) const;
    bool TouchedBefore(ColliderId lo, ColliderId hi) const;
    void SweepBrute(const Layer& big, const Layer& small);
    void SweepSelfBrute(const Layer& layer);
    void SweepSorted(const Layer& a, const Layer& b);
    void SweepSelfSorted(const Layer& layer);

    size_t Find(uint64_t key) const;
    size_t Insert(uint64_t key);
    void Erase(size_t slot);
    void Grow();

    // Per collider, indexed by id (structure of arrays so SetShape is a handful of stores).
    std::vector<uint8_t> state_, kind_, listedIn_;
    std::vector<uint32_t> layer_, mask_, gen_;
    std::vector<Vec3> center_, half_;
    std::vector<Quat> rot_;
    std::vector<float> radius_;
    std::vector<glm::mat3> axes_;    // box axes of the current step, filled while building bounds
    std::vector<Vec3> extent_;       // half size of a box's bounds, made with its axes
    std::vector<uint8_t> axesStale_; // the box's rotation or size changed since its axes were made
    // The step a box's fields last changed for (set to the coming one): a box whose fields are the
    // same as on the previous step has the same exact-test answers with any other such box.
    std::vector<uint32_t> changedFor_;
    std::vector<uint32_t> pos_; // place in the arena's rows; kScratch while not listed
    std::vector<ColliderId> free_, joiners_;

    std::array<Layer, kLayers> layers_;
    // Which layer pairs can interact at all and how each is searched, made anew with the
    // membership (the only thing it depends on).
    std::vector<LayerPair> plan_;
    std::vector<PlannedLayer> plannedLayers_; // in layer order
    bool membershipDirty_ = false;
    uint32_t dirtyLayers_ = 0; // layers that may list a collider that left, or whose masks changed

    // Pairs: an open-addressing table for lookup plus the creation order for event order.
    std::vector<PairSlot> table_;
    size_t tableUsed_ = 0;
    std::vector<uint64_t> order_;
    std::vector<uint64_t> found_, fresh_;
    std::vector<ContactEvent> exits_;
    uint32_t stamp_ = 0;
    mutable size_t pairCount_ = 0;
    mutable bool pairCountStale_ = false;

    // The bounds of the listed colliders: kRows rows of rowStride_ floats (min x, max x, min y, ...),
    // each layer's range at the same place in every row. Places [0, kScratchSize) belong to no
    // layer: a collider that is not listed writes its bounds there.
    static constexpr uint32_t kScratch = 0, kScratchSize = 4;
    std::vector<float> arena_ = std::vector<float>(kRows * kScratchSize);
    size_t rowStride_ = kScratchSize;

    // Scratch for sorting, reused every step.
    std::vector<SortItem> kept_, outliers_;
    std::vector<float> scratchF_;
    std::vector<ColliderId> scratchIds_;
};

} // namespace rf
