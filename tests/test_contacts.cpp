// Tests for trigger contacts: exact volume tests, enter/stay/exit rules, layers, event order, and the
// broad phase checked against an all-pairs model.
#include "platform/contacts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rf {
namespace {

constexpr float kRoot2 = 1.41421356f;
constexpr float kInf = std::numeric_limits<float>::infinity();

ColliderShape Sphere(Vec3 c, float r) {
    ColliderShape s;
    s.kind = ShapeKind::Sphere;
    s.center = c;
    s.radius = r;
    return s;
}

ColliderShape Box(Vec3 c, Vec3 h, Quat q = Quat(1, 0, 0, 0)) {
    ColliderShape s;
    s.kind = ShapeKind::Box;
    s.center = c;
    s.halfExtents = h;
    s.rotation = q;
    return s;
}

Quat AboutZ(float deg) { return glm::angleAxis(glm::radians(deg), Vec3(0, 0, 1)); }

ColliderId AddLive(ContactWorld& w, const ColliderShape& s, uint32_t layer = 0, uint32_t mask = ~0u) {
    const ColliderId id = w.Add(layer, mask);
    w.SetShape(id, s);
    w.SetEnabled(id, true);
    return id;
}

std::string Describe(const std::vector<ContactEvent>& ev) {
    static const char* kNames[] = {"Enter", "Stay", "Exit"};
    std::string s;
    for (const ContactEvent& e : ev)
        s += std::string(kNames[e.kind]) + "(" + std::to_string(e.a) + "," + std::to_string(e.b) + ") ";
    return s;
}

// ---- exact volume tests ----

// Box B is a unit cube turned so that one of its edges runs along (1,-1,0) and points back at cube A's
// vertical edge at (1,1,z). Only the cross product of those two edges, (1,1,0), can separate them: every
// face normal of either box sees them overlapping. B's centre sits `s` along (1,1,0)/sqrt2; the edges
// meet at s = 2*sqrt2.
ColliderShape EdgeOnBox(float s) {
    const float h = 0.5f, r = 1.0f / kRoot2;
    const glm::mat3 basis(Vec3(r, -r, 0), Vec3(h, h, r), Vec3(-h, -h, r));
    return Box(Vec3(r, r, 0) * s, Vec3(1), glm::quat_cast(basis));
}

struct OverlapCase {
    const char* name;
    ColliderShape a, b;
    bool overlap;
};

TEST(ContactShapes, ExactTestsAgreeWithGeometry) {
    const ColliderShape unit = Box(Vec3(0), Vec3(1));
    // Corners at (+-sqrt2, 0) and (0, +-sqrt2).
    const ColliderShape diamond = Box(Vec3(0), Vec3(1), AboutZ(45));
    const float nan = std::nanf("");
    const OverlapCase cases[] = {
        {"spheres touching", Sphere(Vec3(0), 0.75f), Sphere(Vec3(1.5f, 0, 0), 0.75f), true},
        {"spheres apart", Sphere(Vec3(0), 0.75f), Sphere(Vec3(1.5001f, 0, 0), 0.75f), false},
        {"spheres touching along z", Sphere(Vec3(0, 0, 2), 0.5f), Sphere(Vec3(0, 0, 3), 0.5f), true},
        {"sphere touching box face", unit, Sphere(Vec3(0, 1.5f, 0), 0.5f), true},
        {"sphere short of box face", unit, Sphere(Vec3(0, 1.5f, 0), 0.49f), false},
        // Bounds overlap, but the corner is 0.69 away.
        {"sphere off box corner", unit, Sphere(Vec3(1.4f, 1.4f, 1.4f), 0.6f), false},
        {"sphere inside box", unit, Sphere(Vec3(0.2f, 0, 0), 0.1f), true},
        {"box inside sphere", Box(Vec3(0), Vec3(0.1f)), Sphere(Vec3(0), 5), true},
        {"boxes face to face", unit, Box(Vec3(2, 0, 0), Vec3(1)), true},
        {"boxes face to face along z", Box(Vec3(0, 0, -2), Vec3(1)), Box(Vec3(0, 0, 0.5f), Vec3(1, 1, 1.5f)), true},
        {"boxes just apart", unit, Box(Vec3(2.001f, 0, 0), Vec3(1)), false},
        {"box inside box", unit, Box(Vec3(0.1f, 0, 0), Vec3(0.2f), AboutZ(30)), true},
        // Scale 2 on a half-size 0.5 box: the volume reaches 1, not 0.5.
        {"scaled box reaches twice as far", Box(Vec3(0), Vec3(0.5f) * 2.0f), Sphere(Vec3(1.05f, 0, 0), 0.1f), true},
        {"unscaled box does not", Box(Vec3(0), Vec3(0.5f)), Sphere(Vec3(1.05f, 0, 0), 0.1f), false},
        {"scale (2,1,1) stretches x only", Box(Vec3(0), Vec3(1, 0.5f, 0.5f)), Sphere(Vec3(0, 1.05f, 0), 0.1f), false},
        {"mirrored box (negative scale)", Box(Vec3(0), Vec3(-1, 1, 1)), Sphere(Vec3(1.4f, 0, 0), 0.5f), true},
        // A 45 degree box has bounds out to sqrt2 on x and y, but (1.2,1.2) lies 0.7 off its edge.
        {"rotated box: inside bounds, off the edge", diamond, Sphere(Vec3(1.2f, 1.2f, 0), 0.1f), false},
        {"rotated box: on the corner axis", diamond, Sphere(Vec3(1.3f, 0, 0), 0.1f), true},
        {"rotation need not be unit", Box(Vec3(0), Vec3(1), AboutZ(45) * 3.0f), Sphere(Vec3(1.2f, 1.2f, 0), 0.1f),
         false},
        {"zero rotation is identity", Box(Vec3(0), Vec3(1), Quat(0, 0, 0, 0)), Sphere(Vec3(1.05f, 1.05f, 0), 0.1f),
         true},
        {"rotated boxes", Box(Vec3(0), Vec3(1), AboutZ(45)), Box(Vec3(2.3f, 0, 0), Vec3(1), AboutZ(45)), true},
        {"rotated boxes apart", Box(Vec3(0), Vec3(1), AboutZ(45)), Box(Vec3(2.9f, 0, 0), Vec3(1), AboutZ(45)), false},
        {"edge against edge, apart", unit, EdgeOnBox(2.9f), false},
        {"edge against edge, crossing", unit, EdgeOnBox(2.75f), true},
        // squares a quarter turn apart, side by side on a turned line (a boss's shields), and then
        // scaled down together: touching exactly, as rounding leaves them, errs on touching
        {"turned squares side by side", Box(Vec3(0), Vec3(3.25f, 3.25f, 2), AboutZ(22.5f)),
         Box(glm::mat3_cast(AboutZ(22.5f))[0] * 6.5f, Vec3(3.25f, 3.25f, 2), AboutZ(112.5f)), true},
        {"turned squares side by side, scaled", Box(Vec3(0), Vec3(3.25f, 3.25f, 2) * 0.02f, AboutZ(22.5f)),
         Box(glm::mat3_cast(AboutZ(22.5f))[0] * 0.13f, Vec3(3.25f, 3.25f, 2) * 0.02f, AboutZ(112.5f)), true},
        {"turned squares apart", Box(Vec3(0), Vec3(3.25f, 3.25f, 2), AboutZ(22.5f)),
         Box(glm::mat3_cast(AboutZ(22.5f))[0] * 6.51f, Vec3(3.25f, 3.25f, 2), AboutZ(112.5f)), false},
        {"box at infinity touches nothing", unit, Box(Vec3(kInf, 0, 0), Vec3(1)), false},
        {"NaN centre touches nothing", unit, Sphere(Vec3(nan, 0, 0), 1), false},
        {"NaN box touches nothing", unit, Box(Vec3(0, nan, 0), Vec3(1)), false},
        {"NaN rotation counts as none", Box(Vec3(0), Vec3(1), Quat(nan, 0, 0, 0)), Sphere(Vec3(1.05f, 1.05f, 0), 0.1f),
         true},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap);
        EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap);
        // The broad phase must not cull what the exact test accepts, nor invent anything, on each of its
        // search paths: a lone pair (brute force), two crowded layers and one crowded layer against
        // itself (sorted sweeps). The crowd sits far off on x and touches nothing.
        // Layer of `a` per arrangement; `b` is always in layer 1. Layer 2 puts `a` on the other side of
        // the two-list sweep.
        const uint32_t layerOfA[] = {0, 0, 1, 2};
        for (int crowd : {0, 1, 2, 3}) {
            SCOPED_TRACE(crowd);
            ContactWorld w;
            const uint32_t la = layerOfA[crowd], lb = 1;
            const ColliderId a = AddLive(w, c.a, la), b = AddLive(w, c.b, lb);
            for (int i = 0; crowd && i < 12; ++i) {
                AddLive(w, Sphere(Vec3(100.0f + 3.0f * float(i), 0, 0), 1), la);
                AddLive(w, Box(Vec3(200.0f + 3.0f * float(i), 0, 0), Vec3(1)), lb);
            }
            std::vector<ContactEvent> ev;
            // the second step with the same shapes: a touching pair of boxes keeps its answer
            for (int step = 0; step < 2; ++step) {
                w.Step(ev);
                EXPECT_EQ(w.Overlapping(a, b), c.overlap);
                EXPECT_EQ(w.Overlapping(b, a), c.overlap);
                EXPECT_EQ(w.PairCount(), c.overlap ? 1u : 0u);
                w.SetShape(a, c.a);
                w.SetShape(b, c.b);
            }
        }
    }
}

// ---- enter / stay / exit over time ----

struct CrossingCase {
    const char* name;
    ColliderShape fixed;
    ColliderShape mover; // moved along x from -5 by `stride` per step
    float stride;
    int steps;
    int firstOverlapStep, lastOverlapStep; // -1 if never
};

TEST(ContactEvents, VolumeCrossingGivesOneEnterStaysAndOneExit) {
    const CrossingCase cases[] = {
        // Overlap while |x| <= 1.5: x = -1.5 .. 1.5.
        {"sphere through box", Box(Vec3(0), Vec3(1)), Sphere(Vec3(0), 0.5f), 0.25f, 41, 14, 26},
        {"sphere through sphere", Sphere(Vec3(0), 1), Sphere(Vec3(0), 0.5f), 0.25f, 41, 14, 26},
        {"box through box", Box(Vec3(0), Vec3(1)), Box(Vec3(0), Vec3(0.5f)), 0.25f, 41, 14, 26},
        // Corner-on box reaches sqrt2 along x: overlap while |x| <= 1.914, x = -1.75 .. 1.75.
        {"sphere past a box corner", Box(Vec3(0), Vec3(1), AboutZ(45)), Sphere(Vec3(0), 0.5f), 0.25f, 41, 13, 27},
        // Moving 4 per step the sphere is inside only at x = -1: one step of contact, no sweep between steps.
        {"fast sphere", Box(Vec3(0), Vec3(1)), Sphere(Vec3(0), 0.5f), 4.0f, 3, 1, 1},
        {"misses above", Box(Vec3(0), Vec3(1)), Sphere(Vec3(0, 1.6f, 0), 0.5f), 0.25f, 41, -1, -1},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContactWorld w;
        const ColliderId fixed = AddLive(w, c.fixed);
        ColliderShape m = c.mover;
        const ColliderId mover = AddLive(w, m);
        int enters = 0, stays = 0, exits = 0, firstStay = -1, lastStay = -1, enterStep = -1, exitStep = -1;
        std::vector<ContactEvent> ev;
        for (int i = 0; i < c.steps; ++i) {
            m.center.x = -5.0f + c.stride * float(i);
            w.SetShape(mover, m);
            w.Step(ev);
            for (const ContactEvent& e : ev) {
                EXPECT_EQ(e.a, fixed);
                EXPECT_EQ(e.b, mover);
                if (e.kind == ContactEvent::Enter) ++enters, enterStep = i;
                if (e.kind == ContactEvent::Stay) ++stays, lastStay = i, firstStay = firstStay < 0 ? i : firstStay;
                if (e.kind == ContactEvent::Exit) ++exits, exitStep = i;
            }
            EXPECT_EQ(w.Overlapping(fixed, mover),
                      i >= c.firstOverlapStep && i <= c.lastOverlapStep && c.firstOverlapStep >= 0);
        }
        const bool touches = c.firstOverlapStep >= 0;
        EXPECT_EQ(enters, touches ? 1 : 0);
        EXPECT_EQ(exits, touches ? 1 : 0);
        EXPECT_EQ(stays, touches ? c.lastOverlapStep - c.firstOverlapStep + 1 : 0);
        EXPECT_EQ(enterStep, c.firstOverlapStep);
        EXPECT_EQ(firstStay, c.firstOverlapStep);
        EXPECT_EQ(lastStay, c.lastOverlapStep);
        EXPECT_EQ(exitStep, touches ? c.lastOverlapStep + 1 : -1);
    }
}

// A collider that starts inside a volume gets exactly one Enter however its set-up calls are ordered,
// and nothing before it is both enabled and shaped.
TEST(ContactEvents, ColliderStartingInsideEntersOnce) {
    enum Order { ShapeThenEnable, EnableThenShape, EnableLater };
    for (Order order : {ShapeThenEnable, EnableThenShape, EnableLater}) {
        SCOPED_TRACE(order);
        ContactWorld w;
        const ColliderId volume = AddLive(w, Box(Vec3(0), Vec3(3)));
        std::vector<ContactEvent> ev;
        w.Step(ev);
        const ColliderId bullet = w.Add();
        if (order == EnableThenShape) {
            w.SetEnabled(bullet, true);
            w.Step(ev); // enabled but no shape yet: not there either
            EXPECT_TRUE(ev.empty());
        }
        w.SetShape(bullet, Sphere(Vec3(1, 0, 0), 0.3f));
        if (order == EnableLater) {
            w.Step(ev); // shaped but never enabled: not there yet
            EXPECT_TRUE(ev.empty());
            EXPECT_FALSE(w.Enabled(bullet));
        }
        if (order != EnableThenShape) w.SetEnabled(bullet, true);
        EXPECT_TRUE(w.Enabled(bullet));
        w.Step(ev);
        EXPECT_EQ(ev, (std::vector<ContactEvent>{{ContactEvent::Enter, volume, bullet},
                                                 {ContactEvent::Stay, volume, bullet}}))
            << Describe(ev);
        for (int i = 0; i < 3; ++i) {
            w.Step(ev);
            EXPECT_EQ(ev, (std::vector<ContactEvent>{{ContactEvent::Stay, volume, bullet}})) << Describe(ev);
        }
    }
}

// Disabling or removing either side ends the contact with no Exit; coming back while still inside is a
// new contact. A step on which nothing overlaps must report nothing.
TEST(ContactEvents, DisableAndRemoveEndContactsSilently) {
    using E = ContactEvent;
    ContactWorld w;
    const ColliderId vol = AddLive(w, Box(Vec3(0), Vec3(2)));
    const ColliderId b = AddLive(w, Sphere(Vec3(0.5f, 0, 0), 0.3f));
    const std::vector<E> entered{{E::Enter, vol, b}, {E::Stay, vol, b}};
    const std::vector<E> none;
    std::vector<E> ev;
    w.Step(ev);
    ASSERT_EQ(ev, entered) << Describe(ev);

    w.SetEnabled(b, false); // ends at once, not at the next step
    EXPECT_FALSE(w.Overlapping(vol, b));
    EXPECT_EQ(w.PairCount(), 0u);
    w.Step(ev);
    EXPECT_EQ(ev, none) << Describe(ev);
    w.SetEnabled(b, true);
    w.Step(ev);
    EXPECT_EQ(ev, entered) << Describe(ev);

    // Off and on again between two steps is still a fresh contact.
    w.SetEnabled(b, false);
    w.SetEnabled(b, true);
    EXPECT_FALSE(w.Overlapping(vol, b));
    w.Step(ev);
    EXPECT_EQ(ev, entered) << Describe(ev);

    // Disabling the volume (the lower id) works the same.
    w.SetEnabled(vol, false);
    w.Step(ev);
    EXPECT_EQ(ev, none) << Describe(ev);
    EXPECT_FALSE(w.Enabled(vol));
    w.SetEnabled(vol, true);
    w.Step(ev);
    EXPECT_EQ(ev, entered) << Describe(ev);

    // Disabled, moved out, enabled: never overlapped while enabled, so nothing at all.
    w.SetEnabled(b, false);
    w.SetShape(b, Sphere(Vec3(9, 0, 0), 0.3f));
    w.SetEnabled(b, true);
    w.Step(ev);
    EXPECT_EQ(ev, none) << Describe(ev);
    w.SetShape(b, Sphere(Vec3(0.5f, 0, 0), 0.3f));
    w.Step(ev);
    EXPECT_EQ(ev, entered) << Describe(ev);

    // Removal: no Exit, and the slot's next occupant starts with a clean slate even in the same spot.
    w.Remove(b);
    EXPECT_FALSE(w.Overlapping(vol, b));
    w.Step(ev);
    EXPECT_EQ(ev, none) << Describe(ev);
    const ColliderId again = AddLive(w, Sphere(Vec3(0.5f, 0, 0), 0.3f));
    EXPECT_EQ(again, b); // slot reused
    w.Step(ev);
    EXPECT_EQ(ev, entered) << Describe(ev);

    // Removed and re-added between two steps: still no Stay carried over from the old occupant.
    w.Remove(again);
    const ColliderId third = AddLive(w, Sphere(Vec3(0.5f, 0, 0), 0.3f));
    EXPECT_EQ(third, b);
    w.Step(ev);
    EXPECT_EQ(ev, entered) << Describe(ev);
    EXPECT_EQ(w.PairCount(), 1u);
}

TEST(ContactIds, BadIdsAreIgnoredAndSlotsAreNotHandedOutTwice) {
    ContactWorld w;
    const ColliderId a = w.Add();
    const ColliderId b = w.Add();
    w.Remove(a);
    w.Remove(a); // second removal must not put the slot on the free list twice
    const ColliderId c = w.Add();
    const ColliderId d = w.Add();
    EXPECT_EQ(c, a);
    EXPECT_NE(d, c);
    EXPECT_NE(d, b);

    w.SetShape(999, Sphere(Vec3(0), 1));
    w.SetEnabled(999, true);
    w.SetLayer(999, 3, 0);
    w.Remove(999);
    EXPECT_FALSE(w.Enabled(999));
    EXPECT_FALSE(w.Overlapping(999, c));
    EXPECT_FALSE(w.Overlapping(c, c));
    std::vector<ContactEvent> ev{{ContactEvent::Exit, 7, 8}}; // Step replaces, never appends
    w.Step(ev);
    EXPECT_TRUE(ev.empty());
}

// ---- layers ----

struct LayerCase {
    const char* name;
    uint32_t layerA, maskA, layerB, maskB;
    bool pair;
};

TEST(ContactLayers, MasksMustAdmitBothWays) {
    const uint32_t all = ~0u;
    const LayerCase cases[] = {
        {"defaults", 0, all, 0, all, true},
        {"bullets skip their own layer", 1, ~(1u << 1), 1, ~(1u << 1), false},
        {"own layer allowed", 4, 1u << 4, 4, 1u << 4, true},
        {"bullet vs ship", 1, 1u << 2, 2, 1u << 1, true},
        {"only one side wants it", 1, 1u << 2, 2, 0, false},
        {"the other side only", 1, 0, 2, 1u << 1, false},
        {"layer 31", 31, 1u << 0, 0, 1u << 31, true},
        {"out-of-range layer clamps to 31", 40, 1u << 0, 0, 1u << 31, true},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContactWorld w;
        const ColliderId a = AddLive(w, Sphere(Vec3(0), 1), c.layerA, c.maskA);
        const ColliderId b = AddLive(w, Box(Vec3(0.5f, 0, 0), Vec3(1)), c.layerB, c.maskB);
        std::vector<ContactEvent> ev;
        w.Step(ev);
        EXPECT_EQ(w.Overlapping(a, b), c.pair);
        EXPECT_EQ(ev.size(), c.pair ? 2u : 0u);
    }
}

// A reflected bullet changes sides: the layer change that filters a pair out ends it without Exit, and
// one that lets it in starts it with Enter.
TEST(ContactLayers, LayerChangeWhileOverlapping) {
    using E = ContactEvent;
    ContactWorld w;
    const ColliderId ship = AddLive(w, Box(Vec3(0), Vec3(1)), 2, 1u << 1);
    const ColliderId shot = AddLive(w, Sphere(Vec3(0.5f, 0, 0), 0.3f), 1, 1u << 2);
    std::vector<E> ev;
    w.Step(ev);
    ASSERT_EQ(ev.size(), 2u);

    w.SetLayer(shot, 3, 1u << 2);
    w.Step(ev);
    EXPECT_EQ(ev, std::vector<E>{}) << Describe(ev);
    EXPECT_FALSE(w.Overlapping(ship, shot));

    w.SetLayer(shot, 1, 1u << 2);
    w.Step(ev);
    EXPECT_EQ(ev, (std::vector<E>{{E::Enter, ship, shot}, {E::Stay, ship, shot}})) << Describe(ev);

    // Narrowing only the mask has the same effect as moving layer, and widening it again lets the
    // pair back in.
    w.SetLayer(ship, 2, 0);
    w.Step(ev);
    EXPECT_EQ(ev, std::vector<E>{}) << Describe(ev);
    w.SetLayer(ship, 2, 1u << 1);
    w.Step(ev);
    EXPECT_EQ(ev, (std::vector<E>{{E::Enter, ship, shot}, {E::Stay, ship, shot}})) << Describe(ev);
}

// ---- event order ----

// Enters, then Stays, then Exits; within a kind by when the pair began (same step: by ids), not by ids.
TEST(ContactEvents, OrderFollowsKindThenPairAge) {
    using E = ContactEvent;
    ContactWorld w;
    const Vec3 in(0), out(20, 0, 0);
    const ColliderId s0 = AddLive(w, Sphere(in, 0.2f), 1, 1u << 0);
    const ColliderId vol = AddLive(w, Box(Vec3(0), Vec3(2)), 0, 1u << 1); // spheres share layer 1 and skip each other
    const ColliderId s2 = AddLive(w, Sphere(out, 0.2f), 1, 1u << 0);
    const ColliderId s3 = AddLive(w, Sphere(in, 0.2f), 1, 1u << 0);
    const ColliderId s4 = AddLive(w, Sphere(out, 0.2f), 1, 1u << 0);
    auto place = [&](ColliderId id, Vec3 p) { w.SetShape(id, Sphere(p, 0.2f)); };

    struct StepCase {
        std::vector<std::pair<ColliderId, Vec3>> moves;
        std::vector<E> expected;
    };
    const StepCase steps[] = {
        // s0 and s3 begin together: by ids. The sphere s0 has the lower id, so it is `a`.
        {{}, {{E::Enter, s0, vol}, {E::Enter, vol, s3}, {E::Stay, s0, vol}, {E::Stay, vol, s3}}},
        // s2 begins later, so it stays after (vol, s3) although its id is lower.
        {{{s2, in}}, {{E::Enter, vol, s2}, {E::Stay, s0, vol}, {E::Stay, vol, s3}, {E::Stay, vol, s2}}},
        // All three kinds in one step.
        {{{s0, out}, {s4, in}},
         {{E::Enter, vol, s4}, {E::Stay, vol, s3}, {E::Stay, vol, s2}, {E::Stay, vol, s4}, {E::Exit, s0, vol}}},
        // s0 comes back: it is now the youngest pair. Exits keep age order too.
        {{{s0, in}, {s2, out}, {s3, out}},
         {{E::Enter, s0, vol}, {E::Stay, vol, s4}, {E::Stay, s0, vol}, {E::Exit, vol, s3}, {E::Exit, vol, s2}}},
    };
    std::vector<E> ev;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        for (const auto& [id, p] : steps[i].moves) place(id, p);
        w.Step(ev);
        EXPECT_EQ(ev, steps[i].expected) << Describe(ev);
    }
}

// ---- broad phase against an all-pairs model ----

// The event rules written the slow, obvious way: every pair of live colliders every step.
class AllPairsModel {
public:
    void Add(ColliderId id, uint32_t layer, uint32_t mask) {
        if (id >= c_.size()) c_.resize(id + 1);
        c_[id] = {true, false, false, layer, mask, {}};
    }
    void Remove(ColliderId id) {
        c_[id].alive = false;
        Drop(id);
    }
    void SetEnabled(ColliderId id, bool on) {
        if (!on && c_[id].enabled) Drop(id);
        c_[id].enabled = on;
    }
    void SetLayer(ColliderId id, uint32_t layer, uint32_t mask) {
        c_[id].layer = layer;
        c_[id].mask = mask;
    }
    void SetShape(ColliderId id, const ColliderShape& s) {
        c_[id].shape = s;
        c_[id].shaped = true;
    }
    std::vector<ContactEvent> Step() {
        std::set<std::pair<ColliderId, ColliderId>> now;
        for (ColliderId i = 0; i < c_.size(); ++i)
            for (ColliderId j = i + 1; j < c_.size(); ++j)
                if (Live(i) && Live(j) && Admits(i, j) && ShapesOverlap(c_[i].shape, c_[j].shape)) now.insert({i, j});
        std::vector<ContactEvent> enters, stays, exits;
        std::vector<std::pair<ColliderId, ColliderId>> kept, began;
        const std::set<std::pair<ColliderId, ColliderId>> old(pairs_.begin(), pairs_.end());
        for (const auto& p : now)
            if (!old.count(p)) began.push_back(p);
        for (const auto& p : pairs_) {
            if (now.count(p)) {
                kept.push_back(p);
                stays.push_back({ContactEvent::Stay, p.first, p.second});
            } else if (Admits(p.first, p.second)) {
                exits.push_back({ContactEvent::Exit, p.first, p.second});
            }
        }
        for (const auto& p : began) {
            enters.push_back({ContactEvent::Enter, p.first, p.second});
            stays.push_back({ContactEvent::Stay, p.first, p.second});
            kept.push_back(p);
        }
        pairs_ = kept;
        enters.insert(enters.end(), stays.begin(), stays.end());
        enters.insert(enters.end(), exits.begin(), exits.end());
        return enters;
    }
    size_t PairCount() const { return pairs_.size(); }
    bool Live(ColliderId id) const { return c_[id].alive && c_[id].enabled && c_[id].shaped; }

private:
    struct C {
        bool alive, enabled, shaped;
        uint32_t layer, mask;
        ColliderShape shape;
    };
    bool Admits(ColliderId a, ColliderId b) const {
        return ((c_[a].mask >> c_[b].layer) & 1) && ((c_[b].mask >> c_[a].layer) & 1);
    }
    void Drop(ColliderId id) {
        std::erase_if(pairs_, [id](const auto& p) { return p.first == id || p.second == id; });
    }
    std::vector<C> c_;
    std::vector<std::pair<ColliderId, ColliderId>> pairs_;
};

struct FieldCase {
    const char* name;
    uint32_t seed;
    float teleportChance; // per collider per step: recycled to a random depth
    float churnChance;    // per step: some collider is removed, added, toggled or changes layer
    float reverseChance;  // per step: every depth mirrored, the worst case for re-sorting
    float brokenChance;   // per collider per step: NaN or infinite on one axis, or a NaN radius
    float smallSpheres;   // the share of spheres among the small shapes (the rest boxes)
    float stillChance;    // per collider per step: it keeps its fields (a pair of such boxes reuses its answer)
    float reshapeChance;  // per collider per step: one that keeps still turns in place, resizes or changes kind
};

// Layers of a small shooter: 0 ships/volumes, 1 enemy bullets, 2 player shots (1 vs 2 both large, so
// they take the sorted sweep), 3 a few pickups, 4 debris that collides with itself (large), 5 a few
// mines that collide with each other. Bullets skip their own layer.
const uint32_t kMasks[6] = {
    0b000110, 0b001101, 0b000011, 0b000001, 0b010001, 0b100001,
};
const int kPerLayer[6] = {3, 90, 70, 5, 40, 6};

TEST(ContactBroadPhase, MatchesAllPairsOverManyMovingSteps) {
    const FieldCase cases[] = {
        {"steady drift", 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f},
        {"recycled bullets", 2, 0.02f, 0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f},
        {"churn", 3, 0.01f, 0.6f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f},
        {"everything at once", 4, 0.05f, 0.8f, 0.03f, 0.0f, 0.6f, 0.0f, 0.0f},
        // shapes no test admits, in sorted and brute layers alike; spheres alone in the small
        // layers, whose bounds then are only ever their setters' (no box asks for the layer's)
        {"broken shapes", 5, 0.02f, 0.3f, 0.0f, 0.01f, 1.0f, 0.0f, 0.0f},
        // boxes at rest most steps, so touching pairs keep their last answers, and among them some
        // that change only their rotation, their size or their kind (and back, with the same fields)
        {"resting boxes", 6, 0.0f, 0.3f, 0.0f, 0.0f, 0.2f, 0.8f, 0.1f},
        {"resting boxes, broken", 7, 0.01f, 0.3f, 0.0f, 0.02f, 0.2f, 0.7f, 0.2f},
    };
    for (const FieldCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        std::mt19937 rng(fc.seed);
        auto uni = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() >> 8) * (1.0f / 16777216.0f); };
        auto chance = [&](float p) { return uni(0, 1) < p; };

        struct Body {
            ColliderShape shape;
            Vec3 vel;
            float spin;
        };
        // mirror gets every shape in reverse order, its spheres by the setter that writes their
        // bounds at once: events must not care
        ContactWorld world, mirror;
        AllPairsModel model;
        std::vector<Body> bodies;
        std::vector<ColliderId> ids;
        auto randomShape = [&](uint32_t layer) {
            ColliderShape s;
            const bool big = layer == 0;
            s.kind = chance(big ? 0.2f : fc.smallSpheres) ? ShapeKind::Sphere : ShapeKind::Box;
            s.center = Vec3(uni(-5, 5), uni(-5, 5), uni(-10, 20));
            s.radius = big ? uni(1.5f, 4) : uni(0.1f, 0.8f);
            s.halfExtents =
                big ? Vec3(uni(1, 4), uni(1, 3), uni(1, 6)) : Vec3(uni(0.1f, 0.8f), uni(0.1f, 0.8f), uni(0.1f, 0.8f));
            s.rotation = glm::normalize(Quat(uni(-1, 1), uni(-1, 1), uni(-1, 1), uni(-1, 1)));
            return s;
        };
        auto spawn = [&](uint32_t layer) {
            const ColliderId id = world.Add(layer, kMasks[layer]);
            EXPECT_EQ(mirror.Add(layer, kMasks[layer]), id);
            model.Add(id, layer, kMasks[layer]);
            if (id >= bodies.size()) bodies.resize(id + 1);
            bodies[id] = {randomShape(layer), Vec3(uni(-0.05f, 0.05f), uni(-0.05f, 0.05f), uni(-0.25f, 0.1f)),
                          uni(-3, 3)};
            world.SetEnabled(id, true);
            mirror.SetEnabled(id, true);
            model.SetEnabled(id, true);
            ids.push_back(id);
        };
        for (uint32_t layer = 0; layer < 6; ++layer)
            for (int i = 0; i < kPerLayer[layer]; ++i) spawn(layer);

        std::vector<ContactEvent> ev, evMirror;
        size_t enters = 0, exits = 0;
        for (int step = 0; step < 150; ++step) {
            if (chance(fc.churnChance)) {
                const ColliderId id = ids[rng() % ids.size()];
                switch (rng() % 4) {
                case 0:
                    world.Remove(id), mirror.Remove(id), model.Remove(id);
                    std::erase(ids, id);
                    spawn(rng() % 6);
                    break;
                case 1:
                case 2: {
                    const bool on = !world.Enabled(id);
                    world.SetEnabled(id, on), mirror.SetEnabled(id, on), model.SetEnabled(id, on);
                    break;
                }
                default: {
                    const uint32_t layer = rng() % 6, mask = chance(0.5f) ? kMasks[layer] : uint32_t(rng());
                    world.SetLayer(id, layer, mask), mirror.SetLayer(id, layer, mask), model.SetLayer(id, layer, mask);
                    break;
                }
                }
            }
            const bool reverse = chance(fc.reverseChance);
            for (ColliderId id : ids) {
                Body& b = bodies[id];
                if (chance(fc.stillChance)) {
                    if (chance(fc.reshapeChance)) {
                        switch (rng() % 3) {
                        case 0: b.shape.rotation = glm::normalize(b.shape.rotation * AboutZ(uni(-20, 20))); break;
                        case 1: b.shape.halfExtents *= uni(0.8f, 1.25f); break;
                        default:
                            b.shape.kind = b.shape.kind == ShapeKind::Box ? ShapeKind::Sphere : ShapeKind::Box;
                            break;
                        }
                    }
                    continue;
                }
                b.shape.center += b.vel;
                b.shape.rotation =
                    glm::normalize(b.shape.rotation * glm::angleAxis(glm::radians(b.spin), Vec3(0, 0, 1)));
                if (b.shape.center.z < -10 || chance(fc.teleportChance)) b.shape.center.z = uni(-10, 20);
                if (reverse) b.shape.center.z = 10 - b.shape.center.z;
                if (chance(fc.brokenChance)) {
                    const int axis = int(rng() % 3);
                    switch (rng() % 6) {
                    case 0: b.shape.center[axis] = std::nanf(""); break;
                    case 1: b.shape.center[axis] = rng() % 2 ? kInf : -kInf; break;
                    case 2: b.shape.radius = std::nanf(""); break; // a box does not read it
                    default:
                        // mended: a fresh centre, and a radius if it was broken
                        b.shape.center = Vec3(uni(-5, 5), uni(-5, 5), uni(-10, 20));
                        if (std::isnan(b.shape.radius)) b.shape.radius = 0.5f;
                        break;
                    }
                }
            }
            for (ColliderId id : ids) world.SetShape(id, bodies[id].shape), model.SetShape(id, bodies[id].shape);
            for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
                const ColliderShape& s = bodies[*it].shape;
                if (s.kind == ShapeKind::Sphere) mirror.SetSphere(*it, s.center, s.radius);
                else mirror.SetShape(*it, s);
            }

            world.Step(ev);
            mirror.Step(evMirror);
            const std::vector<ContactEvent> expected = model.Step();
            ASSERT_EQ(ev, expected) << "step " << step << "\n got  " << Describe(ev) << "\n want "
                                    << Describe(expected);
            ASSERT_EQ(evMirror, ev) << "step " << step;
            // The bounds the lists keep, through sorts, joins, leaves and layer changes, are each
            // live collider's own: a query finds exactly those whose bounds meet its box.
            const Vec3 qlo(uni(-6, 4), uni(-6, 4), uni(-11, 18)), qhi = qlo + Vec3(uni(0, 3), uni(0, 3), uni(0, 4));
            std::vector<ColliderId> found, foundMirror, want;
            world.QueryBox(qlo, qhi, ~0u, found);
            mirror.QueryBox(qlo, qhi, ~0u, foundMirror);
            for (ColliderId id = 0; id < bodies.size(); ++id) {
                Vec3 lo, hi;
                if (world.BoundsOf(id, lo, hi) && glm::all(glm::lessThanEqual(lo, qhi)) &&
                    glm::all(glm::greaterThanEqual(hi, qlo)))
                    want.push_back(id);
            }
            ASSERT_EQ(found, want) << "step " << step;
            ASSERT_EQ(foundMirror, want) << "step " << step;
            ASSERT_EQ(world.PairCount(), model.PairCount());
            for (const ContactEvent& e : ev) {
                enters += e.kind == ContactEvent::Enter;
                exits += e.kind == ContactEvent::Exit;
            }
        }
        // The field has to be busy enough to mean something.
        EXPECT_GT(enters, 150u);
        EXPECT_GT(exits, 100u);
    }
}

} // namespace
} // namespace rf

namespace rf {
namespace {

// Volumes that are not colliders (pattern bullets) ask for the live colliders near them.
TEST(ContactQueries, QueryBoxFindsTheLiveCollidersWithinTheBox) {
    ContactWorld w;
    // layer 3 touches nothing, so no step has a reason to bound it
    const ColliderId ball = AddLive(w, Sphere(Vec3(0), 1));
    const ColliderId turned = AddLive(w, Box(Vec3(10, 0, 0), Vec3(1, 1, 1), AboutZ(45)));
    const ColliderId off = AddLive(w, Sphere(Vec3(0, 0, 5), 1));
    const ColliderId gone = AddLive(w, Sphere(Vec3(0, 0, -5), 1));
    const ColliderId lonely = AddLive(w, Sphere(Vec3(0, 10, 0), 1), 3, 0);
    std::vector<ContactEvent> ev;
    w.Step(ev);
    w.SetEnabled(off, false);
    const ColliderId late = AddLive(w, Sphere(Vec3(0, -10, 0), 1)); // joined since the step
    w.Remove(gone);

    auto query = [&](Vec3 lo, Vec3 hi, uint32_t mask = ~0u) {
        std::vector<ColliderId> out{999}; // appended to, never cleared
        w.QueryBox(lo, hi, mask, out);
        EXPECT_EQ(out.front(), 999u);
        out.erase(out.begin());
        EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
        return out;
    };
    using Ids = std::vector<ColliderId>;
    EXPECT_EQ(query(Vec3(-20), Vec3(20)), (Ids{ball, turned, lonely, late}));
    EXPECT_EQ(query(Vec3(0.9f, -0.1f, -0.1f), Vec3(2, 0.1f, 0.1f)), Ids{ball});
    EXPECT_EQ(query(Vec3(1.1f, -0.1f, -0.1f), Vec3(2, 0.1f, 0.1f)), Ids{});
    // the turned box reaches sqrt 2 along x
    EXPECT_EQ(query(Vec3(8.7f, -0.1f, -0.1f), Vec3(8.8f, 0.1f, 0.1f)), Ids{turned});
    EXPECT_EQ(query(Vec3(-20), Vec3(20), 1u << 3), Ids{lonely});
    EXPECT_EQ(query(Vec3(-20), Vec3(20), 0), Ids{});
    EXPECT_EQ(query(Vec3(-1, 4.5f, -1), Vec3(1, 5.5f, 1)), Ids{}); // disabled: 'off' is not met

    Vec3 lo, hi;
    ASSERT_TRUE(w.BoundsOf(turned, lo, hi));
    EXPECT_NEAR(hi.x - 10, kRoot2, 1e-4);
    EXPECT_FALSE(w.BoundsOf(off, lo, hi));
    // exact: inside the bounds of the turned box but off its corner
    EXPECT_FALSE(w.TouchesSphere(turned, Vec3(11.2f, 1.2f, 0), 0.1f));
    EXPECT_TRUE(w.TouchesSphere(turned, Vec3(11.3f, 0, 0), 0.1f));
    EXPECT_TRUE(w.TouchesSphere(ball, Vec3(1.05f, 0, 0), 0.1f));
    EXPECT_FALSE(w.TouchesSphere(gone, Vec3(0, 0, -5), 1));
}

} // namespace
} // namespace rf
