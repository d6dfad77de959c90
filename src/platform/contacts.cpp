// Trigger contacts: z-sweep broad phase per layer, exact box/sphere tests, enter/stay/exit bookkeeping.
#include "platform/contacts.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace rf {

namespace {

constexpr uint64_t kEmptyKey = ~0ull;
constexpr size_t kNoSlot = ~size_t(0);
constexpr float kInf = std::numeric_limits<float>::infinity();

// Added to every |cos| in the box-box test so that nearly parallel edges, whose cross product is close to
// zero, cannot report a false separation from rounding. Errs on the side of touching.
constexpr float kParallelSlack = 1e-6f;

// Box bounds are widened by this fraction so the broad phase never rejects a pair the exact test would
// call touching because the bounds rounded the other way.
constexpr float kBoundsSlack = 1.0f + 1e-6f;

// Pairs of layers where the smaller side has few members are tested brute force: scanning the
// projectiles once per large volume beats sorting them. Above this product-to-sum ratio a sorted sweep wins.
constexpr size_t kBruteRatio = 4;
constexpr size_t kSelfBruteMax = 8;

uint64_t PairKey(ColliderId a, ColliderId b) { return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a); }

uint64_t Mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return k;
}

// The engine hands over world rotations that may have drifted off unit length; a zero or broken one
// (a scale-0 parent, NaN from a bad animation) is treated as no rotation rather than poisoning bounds.
glm::mat3 RotationOf(Quat q) {
    const float len2 = glm::dot(q, q);
    if (!(std::fabs(len2 - 1.0f) <= 1e-5f)) { // already unit is the common case: skip the square root
        if (!(len2 > 1e-24f) || !(len2 < kInf)) return glm::mat3(1.0f);
        q = q * (1.0f / std::sqrt(len2));
    }
    return glm::mat3_cast(q);
}

bool SphereSphere(Vec3 ca, float ra, Vec3 cb, float rb) {
    const Vec3 d = cb - ca;
    const float r = ra + rb;
    return glm::dot(d, d) <= r * r;
}

// Closest point on the box to the sphere centre, found in the box's own frame. `axes` columns are the
// box's local x, y, z in world space.
bool SphereBox(Vec3 cs, float r, Vec3 cb, const glm::mat3& axes, Vec3 h) {
    const Vec3 d = cs - cb;
    const Vec3 local(glm::dot(d, axes[0]), glm::dot(d, axes[1]), glm::dot(d, axes[2]));
    const Vec3 off = local - glm::clamp(local, -h, h);
    return glm::dot(off, off) <= r * r;
}

// Separating axis test over the 3 + 3 face normals and the 9 edge-edge cross products, all done in A's
// frame. Touching (distance equal to the summed radii) is not a separation; NaN is.
bool BoxBox(Vec3 ca, const glm::mat3& A, Vec3 ha, Vec3 cb, const glm::mat3& B, Vec3 hb) {
    float R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A[i], B[j]);
            absR[i][j] = std::fabs(R[i][j]) + kParallelSlack;
        }
    const Vec3 d = cb - ca;
    const float t[3] = {glm::dot(d, A[0]), glm::dot(d, A[1]), glm::dot(d, A[2])};
    const float a[3] = {ha.x, ha.y, ha.z};
    const float b[3] = {hb.x, hb.y, hb.z};

    for (int i = 0; i < 3; ++i) {
        const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
        if (!(std::fabs(t[i]) <= a[i] + rb)) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
        const float dist = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (!(std::fabs(dist) <= ra + b[j])) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            const float dist = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (!(std::fabs(dist) <= ra + rb)) return false;
        }
    }
    return true;
}

// Four lanes of floats and the lane masks their compares give (the vector extensions of g++ and
// clang: SSE on x86-64, NEON on ARM). A compare is false for NaN, as the scalar one is.
typedef float Floats4 __attribute__((vector_size(16)));
typedef int32_t Mask4 __attribute__((vector_size(16)));

Floats4 Load4(const float* p) {
    Floats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
Floats4 Splat4(float x) { return Floats4{x, x, x, x}; }
bool AnyLane(Mask4 m) {
    uint64_t a, b;
    std::memcpy(&a, &m, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&m) + 8, 8);
    return (a | b) != 0;
}
Floats4 Abs4(Floats4 v) {
    Mask4 bits;
    std::memcpy(&bits, &v, sizeof v);
    bits &= Mask4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
// lanes (1, 2, 0) and (2, 0, 1) of the first three
Floats4 Next4(Floats4 v) { return Floats4{v[1], v[2], v[0], 0.0f}; }
Floats4 After4(Floats4 v) { return Floats4{v[2], v[0], v[1], 0.0f}; }

// BoxBox, the same sums of the same products in the same order, three lanes at a time and all 15
// axes without early outs: the same answer to the last bit, for pairs that touch (which have to go
// through every axis anyway) at about a third of the cost.
bool BoxBoxWide(Vec3 ca, const glm::mat3& A, Vec3 ha, Vec3 cb, const glm::mat3& B, Vec3 hb) {
    const Floats4 bx{B[0].x, B[1].x, B[2].x, 0.0f}, by{B[0].y, B[1].y, B[2].y, 0.0f}, bz{B[0].z, B[1].z, B[2].z, 0.0f};
    const Floats4 ax{A[0].x, A[1].x, A[2].x, 0.0f}, ay{A[0].y, A[1].y, A[2].y, 0.0f}, az{A[0].z, A[1].z, A[2].z, 0.0f};
    const Floats4 slack = Splat4(kParallelSlack);
    // row[i] lane j = R[i][j]; col[j] lane i = R[i][j] (a product's operands commute exactly)
    Floats4 row[3], absRow[3], absCol[3];
    for (int i = 0; i < 3; ++i) {
        row[i] = Splat4(A[i].x) * bx + Splat4(A[i].y) * by + Splat4(A[i].z) * bz;
        absRow[i] = Abs4(row[i]) + slack;
        absCol[i] = Abs4(Splat4(B[i].x) * ax + Splat4(B[i].y) * ay + Splat4(B[i].z) * az) + slack;
    }
    const Vec3 d = cb - ca;
    const Floats4 t = Splat4(d.x) * ax + Splat4(d.y) * ay + Splat4(d.z) * az;
    const Floats4 a{ha.x, ha.y, ha.z, 0.0f}, b{hb.x, hb.y, hb.z, 0.0f};

    // A's faces, lane i; B's faces, lane j
    const Floats4 rbA = Splat4(b[0]) * absCol[0] + Splat4(b[1]) * absCol[1] + Splat4(b[2]) * absCol[2];
    Mask4 ok = Abs4(t) <= a + rbA;
    const Floats4 raB = Splat4(a[0]) * absRow[0] + Splat4(a[1]) * absRow[1] + Splat4(a[2]) * absRow[2];
    const Floats4 distB = Splat4(t[0]) * row[0] + Splat4(t[1]) * row[1] + Splat4(t[2]) * row[2];
    ok &= Abs4(distB) <= raB + b;
    // edge i of A crossed with every edge j of B, lane j
    const Floats4 b1 = Next4(b), b2 = After4(b);
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        const Floats4 ra = Splat4(a[i1]) * absRow[i2] + Splat4(a[i2]) * absRow[i1];
        const Floats4 rb = b1 * After4(absRow[i]) + b2 * Next4(absRow[i]);
        const Floats4 dist = Splat4(t[i2]) * row[i1] - Splat4(t[i1]) * row[i2];
        ok &= Abs4(dist) <= ra + rb;
    }
    return (ok[0] & ok[1] & ok[2]) != 0;
}

} // namespace

bool ShapesOverlap(const ColliderShape& a, const ColliderShape& b) {
    const bool sa = a.kind == ShapeKind::Sphere, sb = b.kind == ShapeKind::Sphere;
    if (sa && sb) return SphereSphere(a.center, std::fabs(a.radius), b.center, std::fabs(b.radius));
    if (sa) return SphereBox(a.center, std::fabs(a.radius), b.center, RotationOf(b.rotation), glm::abs(b.halfExtents));
    if (sb) return SphereBox(b.center, std::fabs(b.radius), a.center, RotationOf(a.rotation), glm::abs(a.halfExtents));
    return BoxBox(a.center, RotationOf(a.rotation), glm::abs(a.halfExtents), b.center, RotationOf(b.rotation),
                  glm::abs(b.halfExtents));
}

// ---- colliders ----

ColliderId ContactWorld::Add(uint32_t layer, uint32_t mask) {
    ColliderId id;
    if (!free_.empty()) {
        // Most recently freed first: a projectile pool that removes and re-adds keeps touching the same slots.
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<ColliderId>(state_.size());
        state_.push_back(0);
        kind_.push_back(uint8_t(ShapeKind::Box));
        listedIn_.push_back(kUnlisted);
        layer_.push_back(0);
        mask_.push_back(0);
        gen_.push_back(0);
        center_.emplace_back(0.0f);
        half_.emplace_back(0.5f);
        rot_.emplace_back(1, 0, 0, 0);
        radius_.push_back(0.5f);
        axes_.emplace_back(1.0f);
        extent_.emplace_back(0.0f);
        axesStale_.push_back(1);
        changedFor_.push_back(0);
        pos_.push_back(kScratch);
    }
    state_[id] = kAlive;
    layer_[id] = std::min<uint32_t>(layer, kLayers - 1);
    mask_[id] = mask;
    kind_[id] = uint8_t(ShapeKind::Box);
    center_[id] = Vec3(0.0f);
    half_[id] = Vec3(0.5f);
    rot_[id] = Quat(1, 0, 0, 0);
    radius_[id] = 0.5f;
    axesStale_[id] = 1;
    changedFor_[id] = stamp_ + 1;
    MarkStale(id); // a slot handed out again may still be listed until the next rebuild
    return id;
}

// Bumping the generation invalidates every pair that recorded the old one, so ending a collider's
// overlaps costs nothing here; Step drops the dead pairs on its next pass over the pair list.
void ContactWorld::EndOverlaps(ColliderId id) {
    ++gen_[id];
    pairCountStale_ = true;
}

void ContactWorld::Remove(ColliderId id) {
    if (!Valid(id)) return;
    EndOverlaps(id); // also keeps the next occupant of this slot from matching this one's pairs
    state_[id] = 0;
    free_.push_back(id);
    MarkLayerDirty(id);
}

void ContactWorld::SetEnabled(ColliderId id, bool enabled) {
    if (!Valid(id)) return;
    const bool was = (state_[id] & kEnabled) != 0;
    if (was == enabled) return;
    if (enabled) {
        state_[id] |= kEnabled;
        if (Live(id)) joiners_.push_back(id);
    } else {
        if (Live(id)) EndOverlaps(id);
        state_[id] &= uint8_t(~kEnabled);
        MarkLayerDirty(id);
    }
    membershipDirty_ = true;
}

bool ContactWorld::Enabled(ColliderId id) const { return Valid(id) && (state_[id] & kEnabled); }

void ContactWorld::SetLayer(ColliderId id, uint32_t layer, uint32_t mask) {
    if (!Valid(id)) return;
    layer = std::min<uint32_t>(layer, kLayers - 1);
    if (layer_[id] == layer && mask_[id] == mask) return;
    MarkLayerDirty(id);
    layer_[id] = layer;
    mask_[id] = mask;
    if (Live(id)) joiners_.push_back(id);
}

void ContactWorld::SetShape(ColliderId id, const ColliderShape& shape) {
    if (!Valid(id)) return;
    if (shape.kind == ShapeKind::Sphere) {
        kind_[id] = uint8_t(ShapeKind::Sphere);
        center_[id] = shape.center;
        radius_[id] = std::fabs(shape.radius);
    } else {
        StoreBox(id, shape.center, glm::abs(shape.halfExtents), shape.rotation); // a mirrored object has negative scale
    }
    MarkStale(id);
    if (!(state_[id] & kShaped)) MarkShaped(id);
}

void ContactWorld::MarkShaped(ColliderId id) {
    state_[id] |= kShaped;
    if (Live(id)) joiners_.push_back(id);
    membershipDirty_ = true;
}

// ---- queries ----

bool ContactWorld::Overlapping(ColliderId a, ColliderId b) const {
    if (a == b || a >= state_.size() || b >= state_.size()) return false;
    const size_t s = Find(PairKey(a, b));
    if (s == kNoSlot) return false;
    const ColliderId lo = std::min(a, b), hi = std::max(a, b);
    return table_[s].genLo == gen_[lo] && table_[s].genHi == gen_[hi];
}

size_t ContactWorld::PairCount() const {
    if (pairCountStale_) {
        size_t n = 0;
        for (uint64_t key : order_) {
            const size_t s = Find(key);
            if (s != kNoSlot && table_[s].genLo == gen_[key >> 32] && table_[s].genHi == gen_[key & 0xffffffffu]) ++n;
        }
        pairCount_ = n;
        pairCountStale_ = false;
    }
    return pairCount_;
}

// ---- layer lists ----

// Only runs on steps where something joined, left or changed layer; a step where projectiles merely move
// skips it, and only the layers something left are walked. Survivors keep their order, and their
// bounds move with them, so the next sort starts from nearly sorted lists; joiners are bounded as
// they join.
void ContactWorld::RebuildMembership() {
    for (uint32_t L = 0; L < kLayers; ++L) {
        if (!((dirtyLayers_ >> L) & 1u)) continue;
        Layer& ly = layers_[L];
        float* rows[kRows];
        for (size_t k = 0; k < kRows; ++k) rows[k] = RowOf(ly, Row(k));
        size_t w = 0;
        uint32_t maskUnion = 0;
        for (size_t r = 0; r < ly.ids.size(); ++r) {
            const ColliderId id = ly.ids[r];
            if (listedIn_[id] != L) continue; // cannot happen, but never list an id twice
            if (Live(id) && layer_[id] == L) {
                ly.ids[w] = id;
                ly.sortedKey[w] = ly.sortedKey[r];
                if (w != r)
                    for (float* row : rows) row[w] = row[r];
                pos_[id] = ly.at + uint32_t(w);
                maskUnion |= mask_[id];
                ++w;
            } else {
                listedIn_[id] = kUnlisted;
                pos_[id] = kScratch;
            }
        }
        ly.ids.resize(w);
        ly.sortedKey.resize(w);
        ly.maskUnion = maskUnion;
    }
    dirtyLayers_ = 0;
    const auto joins = [&](ColliderId id) { return id < state_.size() && Live(id) && listedIn_[id] == kUnlisted; };
    uint32_t need[kLayers];
    bool grow = false;
    for (uint32_t L = 0; L < kLayers; ++L) need[L] = uint32_t(layers_[L].ids.size());
    for (ColliderId id : joiners_)
        if (joins(id)) grow |= ++need[layer_[id]] > layers_[layer_[id]].cap; // repeats only overcount
    if (grow) Relayout(need);
    for (ColliderId id : joiners_) {
        if (!joins(id)) continue;
        Layer& ly = layers_[layer_[id]];
        pos_[id] = ly.at + uint32_t(ly.ids.size());
        ly.ids.push_back(id);
        ly.sortedKey.push_back(std::numeric_limits<float>::quiet_NaN());
        ly.maskUnion |= mask_[id];
        listedIn_[id] = uint8_t(layer_[id]);
        BoundOne(id);
    }
    joiners_.clear();
    membershipDirty_ = false;
    MakePlan();
}

// Which layer pairs can interact at all (per the members' masks) and how to search each.
void ContactWorld::MakePlan() {
    plan_.clear();
    plannedLayers_.clear();
    bool bounded[kLayers] = {}, sorted[kLayers] = {};
    for (uint32_t la = 0; la < kLayers; ++la) {
        const Layer& A = layers_[la];
        const size_t na = A.ids.size();
        if (na == 0) continue;
        for (uint32_t lb = la; lb < kLayers; ++lb) {
            const Layer& B = layers_[lb];
            const size_t nb = B.ids.size();
            if (nb == 0 || !((A.maskUnion >> lb) & 1u) || !((B.maskUnion >> la) & 1u)) continue;
            Sweep how;
            if (la == lb) how = na <= kSelfBruteMax ? Sweep::Brute : Sweep::SortedZ;
            else how = na * nb <= kBruteRatio * (na + nb) ? Sweep::Brute : Sweep::SortedZ;
            bounded[la] = bounded[lb] = true;
            if (how == Sweep::SortedZ) sorted[la] = sorted[lb] = true;
            if (la == lb && na < 2) continue; // a lone member has no pair in its own layer
            plan_.push_back({uint8_t(la), uint8_t(lb), how});
        }
    }
    for (uint32_t L = 0; L < kLayers; ++L)
        if (bounded[L]) plannedLayers_.push_back({uint8_t(L), sorted[L]});
}

// Gives every layer room for `need` members (twice that for one that outgrew its range) and moves
// the bounds there.
void ContactWorld::Relayout(const uint32_t (&need)[kLayers]) {
    uint32_t at[kLayers], cap[kLayers];
    size_t stride = kScratchSize;
    for (uint32_t L = 0; L < kLayers; ++L) {
        const Layer& ly = layers_[L];
        cap[L] = need[L] > ly.cap ? std::max<uint32_t>(16, 2 * need[L]) : ly.cap;
        at[L] = uint32_t(stride);
        stride += cap[L];
    }
    std::vector<float> next(kRows * stride);
    for (uint32_t L = 0; L < kLayers; ++L) {
        Layer& ly = layers_[L];
        for (size_t k = 0; k < kRows; ++k) {
            const float* from = RowOf(ly, Row(k));
            std::copy(from, from + ly.ids.size(), next.data() + k * stride + at[L]);
        }
        ly.at = at[L];
        ly.cap = cap[L];
        for (size_t j = 0; j < ly.ids.size(); ++j) pos_[ly.ids[j]] = ly.at + uint32_t(j);
    }
    arena_.swap(next);
    rowStride_ = stride;
}

// A collider's bounds from its shape, into its place in its layer's rows (box axes kept for the
// exact tests).
void ContactWorld::BoundOne(ColliderId id) {
    float* p = arena_.data() + pos_[id];
    const Vec3 c = center_[id];
    if (kind_[id] == uint8_t(ShapeKind::Sphere)) {
        const Vec3 e(radius_[id]);
        StoreBounds(p, rowStride_, c - e, c + e);
        return;
    }
    // a box that only moved (most of them, most steps) keeps its axes and extents
    if (axesStale_[id]) {
        const glm::mat3 R = RotationOf(rot_[id]);
        axes_[id] = R;
        const Vec3 h = half_[id];
        extent_[id] = (glm::abs(R[0]) * h.x + glm::abs(R[1]) * h.y + glm::abs(R[2]) * h.z) * kBoundsSlack;
        axesStale_[id] = 0;
    }
    const Vec3 e = extent_[id];
    StoreBounds(p, rowStride_, c - e, c + e);
}

// A layer whose boxes were given shapes since: all of its members again.
void ContactWorld::ComputeBounds(Layer& ly) {
    for (ColliderId id : ly.ids) BoundOne(id);
    ly.stale = false;
}

// Re-sorts a layer by min z starting from last step's order. Colliders drifting past each other are fixed
// by an insertion sort, which costs one pass plus a few shifts per overtaking. A collider that jumped (a
// projectile recycled from behind the camera to the far end, one newly enabled) would be walked through the
// whole list that way, so jumps are pulled out first, sorted on their own and merged back. If the
// insertion sort still runs over its budget (a whole wave teleported) the rest is sorted outright.
void ContactWorld::SortLayer(Layer& ly) {
    const size_t n = ly.ids.size();
    if (n == 0) return;
    const float* key = RowOf(ly, kMinZ);
    const float* top = RowOf(ly, kMaxZ);
    const float* prev = ly.sortedKey.data();

    double sum = 0.0;
    size_t counted = 0;
    for (size_t j = 0; j < n; ++j) {
        // a sphere whose setter left NaN depth bounds: emptied, as every other NaN shape is
        if (!(key[j] <= top[j])) StoreBounds(RowOf(ly, kMinX) + j, rowStride_, Vec3(kInf), Vec3(-kInf));
        const float ad = std::fabs(key[j] - prev[j]);
        if (ad <= FLT_MAX) {
            sum += ad;
            ++counted;
        }
    }
    // A move four times the layer's average is a jump; so are NaN (joined since) and infinite ones. One
    // that still lands in order, after what is kept so far and before a normally moving next one, is left
    // in place: it costs nothing there. (Comparing with a next one that jumped too would let the last of
    // a run of recycled projectiles stay behind and drag the whole list through the insertion sort.)
    const float limit = counted ? float(4.0 * sum / double(counted)) : 0.0f;
    const auto normal = [&](size_t j) { return std::fabs(key[j] - prev[j]) <= limit; };
    kept_.clear();
    outliers_.clear();
    for (size_t j = 0; j < n; ++j) {
        const float k = key[j];
        const bool inPlace =
            (kept_.empty() || kept_.back().key <= k) && (j + 1 == n || (normal(j + 1) && k <= key[j + 1]));
        const bool jumped = !normal(j) && !inPlace;
        (jumped ? outliers_ : kept_).push_back({k, uint32_t(j)});
    }

    const auto less = [](const SortItem& x, const SortItem& y) {
        return x.key < y.key || (x.key == y.key && x.pos < y.pos);
    };
    const size_t m = kept_.size();
    size_t budget = 32 * m + 64, shifts = 0;
    for (size_t i = 1; i < m; ++i) {
        const SortItem x = kept_[i];
        size_t j = i;
        for (; j > 0 && kept_[j - 1].key > x.key; --j) kept_[j] = kept_[j - 1];
        kept_[j] = x;
        shifts += i - j;
        if (shifts > budget) {
            std::sort(kept_.begin(), kept_.end(), less);
            break;
        }
    }

    if (!outliers_.empty()) {
        std::sort(outliers_.begin(), outliers_.end(), less);
        // Merge from the back so kept_ can hold the result in place.
        kept_.resize(n);
        size_t i = m, o = outliers_.size(), d = n;
        while (o > 0) {
            if (i > 0 && kept_[i - 1].key > outliers_[o - 1].key) kept_[--d] = kept_[--i];
            else kept_[--d] = outliers_[--o];
        }
    }
    if (shifts > 0 || !outliers_.empty()) {
        scratchIds_.resize(n);
        for (size_t j = 0; j < n; ++j) scratchIds_[j] = ly.ids[kept_[j].pos];
        ly.ids.swap(scratchIds_);
        scratchF_.resize(n);
        for (size_t k = 0; k < kRows; ++k) {
            float* row = RowOf(ly, Row(k));
            for (size_t j = 0; j < n; ++j) scratchF_[j] = row[kept_[j].pos];
            std::copy(scratchF_.begin(), scratchF_.end(), row);
        }
        for (size_t j = 0; j < n; ++j) pos_[ly.ids[j]] = ly.at + uint32_t(j);
    }
    std::copy(key, key + n, ly.sortedKey.begin());
}

// ---- pair search ----

// `a` is the lower id.
bool ContactWorld::Touching(ColliderId a, ColliderId b) const {
    const bool sa = kind_[a] == uint8_t(ShapeKind::Sphere), sb = kind_[b] == uint8_t(ShapeKind::Sphere);
    if (sa && sb) return SphereSphere(center_[a], radius_[a], center_[b], radius_[b]);
    if (sa) return SphereBox(center_[a], radius_[a], center_[b], axes_[b], half_[b]);
    if (sb) return SphereBox(center_[b], radius_[b], center_[a], axes_[a], half_[a]);
    if (TouchedBefore(a, b)) return true;
    return BoxBoxWide(center_[a], axes_[a], half_[a], center_[b], axes_[b], half_[b]);
}

// Always tests (lower id, higher id) so the rounding of a borderline pair never depends on which list
// it was met from.
void ContactWorld::TestPair(ColliderId a, ColliderId b) {
    const ColliderId lo = std::min(a, b), hi = std::max(a, b);
    if (Admits(lo, hi) && Touching(lo, hi)) found_.push_back(uint64_t(lo) << 32 | hi);
}

// Two boxes that both have the same fields as on the last step and were found touching then: they
// touch now, without the costly test. (Found is touching: the pair's slot was stamped by that step.)
bool ContactWorld::TouchedBefore(ColliderId lo, ColliderId hi) const {
    if (changedFor_[lo] == stamp_ || changedFor_[hi] == stamp_) return false;
    const size_t s = Find(uint64_t(lo) << 32 | hi);
    return s != kNoSlot && table_[s].seen == stamp_ - 1;
}

// The projectiles are scanned in blocks of 16, four at a time: the compares of a block have no
// branches, the depth ones alone first, and hits (rare) are picked out one by one only in blocks
// that have any.
void ContactWorld::SweepBrute(const Layer& big, const Layer& small) {
    constexpr size_t kBlock = 16;
    const size_t n = big.ids.size();
    const float* mnx = RowOf(big, kMinX);
    const float* mxx = RowOf(big, kMaxX);
    const float* mny = RowOf(big, kMinY);
    const float* mxy = RowOf(big, kMaxY);
    const float* mnz = RowOf(big, kMinZ);
    const float* mxz = RowOf(big, kMaxZ);
    const ColliderId* ids = big.ids.data();
    const float* sb = RowOf(small, kMinX);
    const size_t st = rowStride_;
    for (size_t s = 0; s < small.ids.size(); ++s) {
        const float x0 = sb[kMinX * st + s], x1 = sb[kMaxX * st + s];
        const float y0 = sb[kMinY * st + s], y1 = sb[kMaxY * st + s];
        const float z0 = sb[kMinZ * st + s], z1 = sb[kMaxZ * st + s];
        const ColliderId other = small.ids[s];
        const Floats4 X0 = Splat4(x0), X1 = Splat4(x1), Y0 = Splat4(y0), Y1 = Splat4(y1), Z0 = Splat4(z0),
                      Z1 = Splat4(z1);
        const auto hit = [&](size_t i) {
            return (mnx[i] <= x1) & (mxx[i] >= x0) & (mny[i] <= y1) & (mxy[i] >= y0) & (mnz[i] <= z1) & (mxz[i] >= z0);
        };
        size_t j = 0;
        for (; j + kBlock <= n; j += kBlock) {
            // depth first: projectiles are strung out along it, so most blocks end there
            Mask4 inZ{};
            for (size_t k = j; k < j + kBlock; k += 4) inZ |= (Load4(mnz + k) <= Z1) & (Load4(mxz + k) >= Z0);
            if (!AnyLane(inZ)) continue;
            Mask4 any{};
            for (size_t k = j; k < j + kBlock; k += 4)
                any |= (Load4(mnx + k) <= X1) & (Load4(mxx + k) >= X0) & (Load4(mny + k) <= Y1) &
                       (Load4(mxy + k) >= Y0) & (Load4(mnz + k) <= Z1) & (Load4(mxz + k) >= Z0);
            if (AnyLane(any))
                for (size_t i = j; i < j + kBlock; ++i)
                    if (hit(i)) TestPair(ids[i], other);
        }
        for (; j < n; ++j)
            if (hit(j)) TestPair(ids[j], other);
    }
}

namespace {

// Raw pointers into a layer's bounds, taken once per sweep: the sweeps call back into the world to record
// hits, and through the vectors the compiler would reload every pointer after each call.
struct BoundsView {
    const ColliderId* id;
    const float *minX, *maxX, *minY, *maxY, *minZ, *maxZ;
    size_t n;
    // a layer's ids, and its min x row in the arena whose rows are `stride` apart, in Row order
    BoundsView(const std::vector<ColliderId>& ids, const float* rows, size_t stride)
        : id(ids.data()), minX(rows), maxX(rows + stride), minY(rows + 2 * stride), maxY(rows + 3 * stride),
          minZ(rows + 4 * stride), maxZ(rows + 5 * stride), n(ids.size()) {}
    bool OverlapsXY(size_t i, const BoundsView& o, size_t k) const {
        return (minX[i] <= o.maxX[k]) & (maxX[i] >= o.minX[k]) & (minY[i] <= o.maxY[k]) & (maxY[i] >= o.minY[k]);
    }
    bool OverlapsZ(size_t i, const BoundsView& o, size_t k) const {
        return (minZ[i] <= o.maxZ[k]) & (maxZ[i] >= o.minZ[k]);
    }
};

} // namespace

void ContactWorld::SweepSelfBrute(const Layer& ly) {
    const BoundsView v(ly.ids, RowOf(ly, kMinX), rowStride_);
    for (size_t i = 0; i < v.n; ++i)
        for (size_t j = i + 1; j < v.n; ++j)
            if (v.OverlapsXY(i, v, j) & v.OverlapsZ(i, v, j)) TestPair(v.id[i], v.id[j]);
}

// Both lists sorted by min z. Whichever current entry starts lower scans the other list's entries that
// start within its z span; every z-overlapping pair is met exactly once, by its lower-starting member.
void ContactWorld::SweepSorted(const Layer& la, const Layer& lb) {
    const BoundsView a(la.ids, RowOf(la, kMinX), rowStride_), b(lb.ids, RowOf(lb, kMinX), rowStride_);
    size_t i = 0, j = 0;
    while (i < a.n && j < b.n) {
        if (a.minZ[i] <= b.minZ[j]) {
            const float top = a.maxZ[i];
            for (size_t k = j; k < b.n && b.minZ[k] <= top; ++k)
                if (a.OverlapsXY(i, b, k)) TestPair(a.id[i], b.id[k]);
            ++i;
        } else {
            const float top = b.maxZ[j];
            for (size_t k = i; k < a.n && a.minZ[k] <= top; ++k)
                if (b.OverlapsXY(j, a, k)) TestPair(a.id[k], b.id[j]);
            ++j;
        }
    }
}

void ContactWorld::SweepSelfSorted(const Layer& ly) {
    const BoundsView v(ly.ids, RowOf(ly, kMinX), rowStride_);
    for (size_t i = 0; i < v.n; ++i) {
        const float top = v.maxZ[i];
        for (size_t k = i + 1; k < v.n && v.minZ[k] <= top; ++k)
            if (v.OverlapsXY(i, v, k)) TestPair(v.id[i], v.id[k]);
    }
}

// ---- step ----

void ContactWorld::Step(std::vector<ContactEvent>& out) {
    out.clear();
    ++stamp_; // wrapping is harmless: stamps are only compared for equality with the current one
    if (membershipDirty_) RebuildMembership();

    for (const PlannedLayer& p : plannedLayers_) {
        Layer& ly = layers_[p.layer];
        if (ly.stale) ComputeBounds(ly);
        if (p.sorted) SortLayer(ly);
    }

    found_.clear();
    for (const LayerPair& p : plan_) {
        const Layer& A = layers_[p.a];
        const Layer& B = layers_[p.b];
        if (p.a == p.b) {
            if (p.how == Sweep::Brute) SweepSelfBrute(A);
            else SweepSelfSorted(A);
        } else if (p.how == Sweep::SortedZ) {
            SweepSorted(A, B);
        } else if (A.ids.size() >= B.ids.size()) {
            SweepBrute(A, B);
        } else {
            SweepBrute(B, A);
        }
    }

    // Mark pairs that still overlap; collect the ones that began this step. A pair whose slot is left over
    // from before a disable or removal (generation mismatch) begins again.
    fresh_.clear();
    for (uint64_t key : found_) {
        const ColliderId lo = ColliderId(key >> 32), hi = ColliderId(key & 0xffffffffu);
        size_t s = Find(key);
        if (s == kNoSlot) {
            s = Insert(key);
            table_[s] = {key, gen_[lo], gen_[hi], stamp_, 1};
            fresh_.push_back(key);
            continue;
        }
        PairSlot& slot = table_[s];
        if (slot.genLo != gen_[lo] || slot.genHi != gen_[hi]) {
            slot.genLo = gen_[lo];
            slot.genHi = gen_[hi];
            slot.fresh = 1;
            fresh_.push_back(key);
        }
        slot.seen = stamp_;
    }
    // Pairs beginning on the same step are ordered by id so the order never depends on the search.
    std::sort(fresh_.begin(), fresh_.end());
    for (uint64_t key : fresh_)
        out.push_back({ContactEvent::Enter, ColliderId(key >> 32), ColliderId(key & 0xffffffffu)});

    exits_.clear();
    size_t w = 0;
    for (size_t r = 0; r < order_.size(); ++r) {
        const uint64_t key = order_[r];
        const ColliderId lo = ColliderId(key >> 32), hi = ColliderId(key & 0xffffffffu);
        const size_t s = Find(key);
        if (s == kNoSlot) continue;
        const PairSlot& slot = table_[s];
        if (slot.fresh) continue; // an ended earlier life of a pair that began again: drop it
        if (slot.genLo != gen_[lo] || slot.genHi != gen_[hi]) {
            Erase(s); // ended by disable or removal: no event
            continue;
        }
        if (slot.seen == stamp_) {
            out.push_back({ContactEvent::Stay, lo, hi});
            order_[w++] = key;
            continue;
        }
        // Not found this step. With both sides still live, either the volumes separated or a layer
        // change filtered the pair out; only the first is an Exit.
        if (Admits(lo, hi)) exits_.push_back({ContactEvent::Exit, lo, hi});
        Erase(s);
    }
    order_.resize(w);
    for (uint64_t key : fresh_) {
        out.push_back({ContactEvent::Stay, ColliderId(key >> 32), ColliderId(key & 0xffffffffu)});
        order_.push_back(key);
        table_[Find(key)].fresh = 0;
    }
    out.insert(out.end(), exits_.begin(), exits_.end());
    pairCount_ = order_.size();
    pairCountStale_ = false;
}

// ---- queries from outside the colliders ----

void ContactWorld::QueryBox(const Vec3& lo, const Vec3& hi, uint32_t layerMask, std::vector<ColliderId>& out) {
    if (membershipDirty_) RebuildMembership();
    const size_t first = out.size();
    for (uint32_t L = 0; L < kLayers; ++L) {
        Layer& ly = layers_[L];
        if (!((layerMask >> L) & 1u) || ly.ids.empty()) continue;
        // a layer the last step had no reason to bound (nothing it can touch) whose boxes were
        // given shapes since: bound it now, from the shapes as they stand
        if (ly.stale) ComputeBounds(ly);
        const BoundsView v(ly.ids, RowOf(ly, kMinX), rowStride_);
        for (size_t j = 0; j < v.n; ++j)
            if ((v.minX[j] <= hi.x) & (v.maxX[j] >= lo.x) & (v.minY[j] <= hi.y) & (v.maxY[j] >= lo.y) &
                (v.minZ[j] <= hi.z) & (v.maxZ[j] >= lo.z))
                out.push_back(v.id[j]);
    }
    std::sort(out.begin() + std::ptrdiff_t(first), out.end());
}

bool ContactWorld::BoundsOf(ColliderId id, Vec3& lo, Vec3& hi) const {
    if (!Valid(id) || !Live(id)) return false;
    Vec3 e;
    if (kind_[id] == uint8_t(ShapeKind::Sphere)) {
        e = Vec3(radius_[id]);
    } else {
        const glm::mat3& R = axes_[id];
        const Vec3 h = half_[id];
        e = (glm::abs(R[0]) * h.x + glm::abs(R[1]) * h.y + glm::abs(R[2]) * h.z) * kBoundsSlack;
    }
    lo = center_[id] - e;
    hi = center_[id] + e;
    return lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
}

bool ContactWorld::TouchesSphere(ColliderId id, const Vec3& center, float radius) const {
    if (!Valid(id) || !Live(id)) return false;
    if (kind_[id] == uint8_t(ShapeKind::Sphere)) return SphereSphere(center, radius, center_[id], radius_[id]);
    return SphereBox(center, radius, center_[id], axes_[id], half_[id]);
}

// ---- pair table: linear probing, at most half full, backward-shift deletion (no tombstones) ----

size_t ContactWorld::Find(uint64_t key) const {
    if (table_.empty()) return kNoSlot;
    const size_t mask = table_.size() - 1;
    for (size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
        if (table_[i].key == key) return i;
        if (table_[i].key == kEmptyKey) return kNoSlot;
    }
}

size_t ContactWorld::Insert(uint64_t key) {
    if ((tableUsed_ + 1) * 2 > table_.size()) Grow();
    const size_t mask = table_.size() - 1;
    size_t i = Mix(key) & mask;
    while (table_[i].key != kEmptyKey) i = (i + 1) & mask;
    table_[i].key = key;
    ++tableUsed_;
    return i;
}

void ContactWorld::Erase(size_t slot) {
    const size_t mask = table_.size() - 1;
    size_t hole = slot;
    for (size_t j = (hole + 1) & mask; table_[j].key != kEmptyKey; j = (j + 1) & mask) {
        // Move j back into the hole unless its home lies in (hole, j], where a lookup would stop early.
        const size_t home = Mix(table_[j].key) & mask;
        if (((j - home) & mask) >= ((j - hole) & mask)) {
            table_[hole] = table_[j];
            hole = j;
        }
    }
    table_[hole].key = kEmptyKey;
    --tableUsed_;
}

void ContactWorld::Grow() {
    std::vector<PairSlot> old;
    old.swap(table_);
    table_.assign(old.empty() ? 64 : old.size() * 2, PairSlot{kEmptyKey, 0, 0, 0, 0});
    const size_t mask = table_.size() - 1;
    for (const PairSlot& s : old) {
        if (s.key == kEmptyKey) continue;
        size_t i = Mix(s.key) & mask;
        while (table_[i].key != kEmptyKey) i = (i + 1) & mask;
        table_[i] = s;
    }
}

} // namespace rf
