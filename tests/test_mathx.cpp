// Tests for the rotation/interpolation helpers and the seeded random source.
#include "platform/mathx.hpp"
#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace rf {
namespace {

constexpr float kDegTol = 1e-3f;
constexpr float kVecTol = 1e-5f;

void ExpectVecNear(Vec3 want, Vec3 got, float tol = kVecTol) {
    EXPECT_NEAR(want.x, got.x, tol);
    EXPECT_NEAR(want.y, got.y, tol);
    EXPECT_NEAR(want.z, got.z, tol);
}

// Angles compare modulo 360, and anything stored must already be folded into [0, 360).
void ExpectEulerNear(Vec3 want, Vec3 got) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(0.0f, DeltaAngle(want[i], got[i]), kDegTol) << "axis " << i << " read " << got[i];
        EXPECT_GE(got[i], 0.0f) << "axis " << i;
        EXPECT_LT(got[i], 360.0f) << "axis " << i;
    }
}

bool IsFiniteUnit(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           std::fabs(glm::length(q) - 1.0f) < 1e-5f;
}

// ---- Euler angles ----

struct AxesCase {
    Vec3 euler;
    Vec3 forward, up;
};

// Pins the sign of each axis and the order Ry * Rx * Rz: the two-angle rows come out differently in any
// other order.
TEST(EulerToQuat, TurnsTheObjectAxesAsDocumented) {
    const AxesCase cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},   // heading right
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // nose down
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},  // roll: right swings up, up swings left
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}}, // pitch before heading
        {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},  // roll before heading
    };
    for (const AxesCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        const Quat q = EulerToQuat(c.euler);
        ExpectVecNear(c.forward, Forward(q));
        ExpectVecNear(c.up, Up(q));
        ExpectVecNear(glm::cross(c.up, c.forward), Right(q));
    }
}

struct ReadBackCase {
    Vec3 written, read;
};

// The per-axis cache must give EulerToQuat's very bits whichever axes change between calls,
// including a change of sign of zero and a NaN that stays a NaN.
TEST(EulerToQuat, CachedAxesGiveTheSameBits) {
    const float nan = std::nanf("");
    const std::vector<Vec3> seq = {
        {0, 0, 0},
        {0, 0, 0},
        {0, 90, 0},
        {0, 90, 37.5f},
        {10, 90, 37.5f},
        {10, 90, 37.5f},
        {-0.f, 90, 37.5f},
        {0, 90, 37.5f},
        {10, 91, 37.5f},
        {10, 91, -37.5f},
        {359.99f, 91, -37.5f},
        {nan, 0, 0},
        {nan, 0, 0},
        {1e-30f, 720, -1e6f},
        {45, 45, 45},
        {45, 45, 46},
        {46, 45, 46},
    };
    EulerTurnCache cache;
    Random r(9);
    std::vector<Vec3> all = seq;
    // a walk where each axis holds or moves at random, as animation curves do
    Vec3 e(0);
    for (int i = 0; i < 200; ++i) {
        for (int a = 0; a < 3; ++a)
            if (r.Range(0, 3) == 0) e[a] = r.Range(-400.f, 400.f);
        all.push_back(e);
    }
    for (const Vec3& v : all) {
        const Quat want = EulerToQuat(v), got = EulerToQuat(v, cache);
        EXPECT_TRUE(SameBits(want, got)) << v.x << " " << v.y << " " << v.z;
    }
}

TEST(QuatToEuler, ReadsBackFoldedAngles) {
    const ReadBackCase cases[] = {
        {{0, 0, 90}, {0, 0, 90}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 0, -90}, {0, 0, 270}},
        {{-30, 400, -720}, {330, 40, 0}},
        {{0, 0, -1e-6f}, {0, 0, 0}}, // folds to 359.999999, which must not be stored as 360
        {{0, 360, 0}, {0, 0, 0}},
        // Looking straight down or up: z is dropped and the whole turn lands in y.
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
        {{-90, 0, 45}, {270, 45, 0}},
    };
    for (const ReadBackCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "written " << c.written.x << "," << c.written.y << "," << c.written.z);
        const Vec3 got = QuatToEuler(EulerToQuat(c.written));
        ExpectEulerNear(c.read, got);
        if (c.read.x == 90 || c.read.x == 270) {
            EXPECT_EQ(0.0f, got.z);
        }
        // Whatever split is reported, it has to be the same rotation.
        const Quat back = EulerToQuat(got), orig = EulerToQuat(c.written);
        ExpectVecNear(Forward(orig), Forward(back), 1e-4f);
        ExpectVecNear(Up(orig), Up(back), 1e-4f);
    }
}

TEST(QuatToEuler, RandomTriplesAwayFromTheGimbalRoundTrip) {
    Random rng(20240611);
    for (int i = 0; i < 50; ++i) {
        const Vec3 e(rng.Range(-88.99f, 88.99f), rng.Range(-720.0f, 720.0f), rng.Range(-720.0f, 720.0f));
        SCOPED_TRACE(testing::Message() << "euler " << e.x << "," << e.y << "," << e.z);
        ExpectEulerNear(e, QuatToEuler(EulerToQuat(e)));
    }
}

// Roll spins right and up about the object's own forward, whatever pitch and heading are.
TEST(EulerToQuat, RollTurnsRightAndUpAboutOwnForward) {
    const Vec3 bases[] = {{-90, 0, 0}, {0, 0, 0}, {30, 60, 0}, {-45, 200, 0}};
    for (const Vec3& base : bases) {
        SCOPED_TRACE(testing::Message() << "base " << base.x << "," << base.y);
        const Quat flat = EulerToQuat(base);
        const Quat rolled = EulerToQuat(base + Vec3(0, 0, 45));
        const float c = std::cos(glm::radians(45.0f)), s = std::sin(glm::radians(45.0f));
        EXPECT_TRUE(ApproxEqual(Forward(flat), Forward(rolled)));
        ExpectVecNear(c * Right(flat) + s * Up(flat), Right(rolled));
        ExpectVecNear(-s * Right(flat) + c * Up(flat), Up(rolled));
    }
}

// ---- AngleAxis / LookRotation ----

TEST(AngleAxis, TurnsXTowardYAboutZ) {
    const float angles[] = {0, 30, 90, 180, -45, 270, 725};
    for (float deg : angles) {
        SCOPED_TRACE(testing::Message() << deg << " degrees");
        const Vec3 want(std::cos(glm::radians(deg)), std::sin(glm::radians(deg)), 0);
        ExpectVecNear(want, AngleAxis(deg, Vec3(0, 0, 1)) * Vec3(1, 0, 0));
        ExpectVecNear(want, AngleAxis(deg, Vec3(0, 0, 3)) * Vec3(1, 0, 0)); // axis length does not matter
    }
    EXPECT_TRUE(IsFiniteUnit(AngleAxis(40, Vec3(0))));
}

TEST(LookRotation, MapsForwardAndOrthogonalisedUp) {
    struct Case {
        Vec3 forward, up;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},      {{0, 0, 10}, {0, 2, 0}},
        {{1, 1, 0}, {0, 1, 0}}, {{-2, 0.5f, -3}, {1, 1, 1}}, {{0, 0, -1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "forward " << c.forward.x << "," << c.forward.y << "," << c.forward.z);
        const Quat q = LookRotation(c.forward, c.up);
        const Vec3 f = glm::normalize(c.forward);
        EXPECT_TRUE(IsFiniteUnit(q));
        ExpectVecNear(f, Forward(q));
        ExpectVecNear(glm::normalize(c.up - glm::dot(c.up, f) * f), Up(q));
        ExpectVecNear(glm::normalize(glm::cross(c.up, c.forward)), Right(q));
    }
    ExpectEulerNear(Vec3(0, 90, 0), QuatToEuler(LookRotation(Vec3(1, 0, 0))));
}

// Ships flying down +z at 3 units off the axis, each with up = cross(+z, d) where d is its offset from
// the axis: up is d turned a quarter turn counter-clockwise, so the roll grows 90 degrees per ship going
// counter-clockwise round the ring, starting from level for the ship on the right.
TEST(LookRotation, ShipsRoundTheRingRollWithTheirPosition) {
    struct Case {
        Vec3 position;
        float roll;
    };
    const Case cases[] = {
        {{3, 0, 12}, 0},
        {{0, 3, 5}, 90},
        {{-3, 0, 40}, 180},
        {{0, -3, -8}, 270},
    };
    const Vec3 forward(0, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ship at " << c.position.x << "," << c.position.y);
        const Vec3 d(c.position.x, c.position.y, 0);
        const Quat q = LookRotation(forward, glm::cross(forward, d));
        ExpectEulerNear(Vec3(0, 0, c.roll), QuatToEuler(q));
        EXPECT_TRUE(ApproxEqual(forward, Forward(q)));
    }
}

// With no usable up the turn must be the shortest arc: its axis lies in the xy plane, so the quaternion
// has no z part (any other up would have rolled the object about its forward as well).
TEST(LookRotation, DegenerateInputGivesFiniteUnitQuaternions) {
    struct Case {
        Vec3 forward, up;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 0}},  {{1, 2, 3}, {0, 0, 0}},  {{0, 0, -1}, {0, 0, 0}},
        {{0, 0, 1}, {0, 0, 5}},  {{0, 0, -1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 0}},
        {{0, -2, 0}, {0, 1, 0}}, {{3, 0, 0}, {-1, 0, 0}}, {{1e-30f, 0, -1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "forward " << c.forward.x << "," << c.forward.y << "," << c.forward.z
                                        << " up " << c.up.x << "," << c.up.y << "," << c.up.z);
        const Quat q = LookRotation(c.forward, c.up);
        ASSERT_TRUE(IsFiniteUnit(q));
        ExpectVecNear(glm::normalize(c.forward), Forward(q));
        EXPECT_NEAR(0.0f, q.z, 1e-6f);
    }
    const Quat none = LookRotation(Vec3(0), Vec3(0, 1, 0));
    EXPECT_EQ(Quat(1, 0, 0, 0), none);
    EXPECT_EQ(Quat(1, 0, 0, 0), LookRotation(Vec3(0), Vec3(0)));
    // Facing backwards with no up keeps the object upright.
    ExpectVecNear(Vec3(0, 1, 0), Up(LookRotation(Vec3(0, 0, -1), Vec3(0))));
}

// ---- Slerp ----

TEST(Slerp, EndsAreExactAndClamped) {
    const Quat a = AngleAxis(10, Vec3(1, 0, 0));
    const Quat b = AngleAxis(73, Vec3(0.3f, 1, -0.2f));
    const Quat atEnd = Slerp(a, b, 5);
    EXPECT_EQ(b.x, atEnd.x);
    EXPECT_EQ(b.y, atEnd.y);
    EXPECT_EQ(b.z, atEnd.z);
    EXPECT_EQ(b.w, atEnd.w);
    EXPECT_EQ(b, Slerp(a, b, 1));
    EXPECT_EQ(a, Slerp(a, b, -3));
    EXPECT_EQ(a, Slerp(a, b, NAN));

    // A target that is not unit length comes back normalised, not as given.
    const Quat scaled = b * 2.0f;
    const Quat got = Slerp(a, scaled, 5);
    EXPECT_TRUE(IsFiniteUnit(got));
    EXPECT_NEAR(1.0f, std::fabs(glm::dot(got, b)), 1e-6f);
}

TEST(Slerp, TakesTheShortWayAndStaysUnit) {
    const Quat id(1, 0, 0, 0);
    struct Case {
        Quat b;
        float t;
        float heading; // expected turn about +y, degrees
    };
    const Case cases[] = {
        {AngleAxis(90, Vec3(0, 1, 0)), 0.5f, 45},
        {-AngleAxis(90, Vec3(0, 1, 0)), 0.5f, 45},  // same turn, other sign of quaternion
        {AngleAxis(270, Vec3(0, 1, 0)), 0.5f, -45}, // 270 one way is 90 the other
        {AngleAxis(120, Vec3(0, 1, 0)) * 3.0f, 0.25f, 30},
        {AngleAxis(0.01f, Vec3(0, 1, 0)), 0.5f, 0.005f}, // nearly equal ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading);
        const Quat q = Slerp(id, c.b, c.t);
        EXPECT_TRUE(IsFiniteUnit(q));
        const float h = glm::radians(c.heading);
        ExpectVecNear(Vec3(std::sin(h), 0, std::cos(h)), Forward(q));
    }
}

// ---- Lerp / MoveTowards ----

TEST(Lerp, ClampsAndHitsBothEndsExactly) {
    EXPECT_EQ(2.5f, Lerp(0.0f, 10.0f, 0.25f));
    EXPECT_EQ(10.0f, Lerp(0.0f, 10.0f, 7.0f));
    EXPECT_EQ(-0.3f, Lerp(-0.3f, 1e-3f, -1.0f));
    EXPECT_EQ(1e-3f, Lerp(-0.3f, 1e-3f, 1.0f));
    EXPECT_EQ(-0.3f, Lerp(-0.3f, 1e-3f, NAN));
    const Vec3 a(1.3f, -7.1f, 2.9f), b(-4.4f, 0.77f, 11.3f);
    EXPECT_EQ(b, Lerp(a, b, 1.0f));
    EXPECT_EQ(a, Lerp(a, b, -2.0f));
    ExpectVecNear((a + b) * 0.5f, Lerp(a, b, 0.5f));
    const Color c = Lerp(Color{0, 0, 0, 0}, Color{1, 0.5f, 0.25f, 1}, 0.5f);
    EXPECT_EQ((Color{0.5f, 0.25f, 0.125f, 0.5f}), c);
    EXPECT_EQ((Color{1, 0.5f, 0.25f, 1}), Lerp(Color{0, 0, 0, 0}, Color{1, 0.5f, 0.25f, 1}, 3.0f));
}

// The pairs are picked so that a + (b - a) != b in float: arrival must not depend on that arithmetic.
TEST(MoveTowards, ArrivesExactlyWhenWithinReach) {
    const Vec3 a(1.3f, -7.1f, 2.9f), b(-4.4f, 0.77f, 11.3f);
    const float dist = glm::length(b - a);
    for (float reach : {dist, dist * 1.0001f, 1000.0f}) {
        EXPECT_EQ(b, MoveTowards(a, b, reach)) << reach;
        EXPECT_EQ(1e-3f, MoveTowards(-0.3f, 1e-3f, reach)) << reach;
    }
    EXPECT_EQ(b, MoveTowards(b, b, 0.0f));
    EXPECT_EQ(b, MoveTowards(b, b, -1.0f));
}

TEST(MoveTowards, StepsAtMostMaxDeltaAlongTheLine) {
    const Vec3 a(1.3f, -7.1f, 2.9f), b(-4.4f, 0.77f, 11.3f);
    const Vec3 step = MoveTowards(a, b, 2.0f);
    EXPECT_NEAR(2.0f, glm::length(step - a), 1e-5f);
    ExpectVecNear(glm::normalize(b - a), glm::normalize(step - a));
    EXPECT_EQ(a, MoveTowards(a, b, -1.0f)); // negative reach: stay put
    EXPECT_EQ(a, MoveTowards(a, b, NAN));
    EXPECT_EQ(2.0f, MoveTowards(5.0f, -1.0f, 3.0f));
    EXPECT_EQ(5.0f, MoveTowards(5.0f, -1.0f, -3.0f));
}

TEST(ApproxEqual, UsesAOneHundredThousandthRadius) {
    const Vec3 p(100, -3, 7);
    EXPECT_TRUE(ApproxEqual(p, p + Vec3(0, 6e-6f, 0)));
    EXPECT_FALSE(ApproxEqual(Vec3(0), Vec3(0, 0, 2e-5f)));
}

TEST(DeltaAngle, ShortestSignedTurn) {
    EXPECT_FLOAT_EQ(20.0f, DeltaAngle(350, 10));
    EXPECT_FLOAT_EQ(-20.0f, DeltaAngle(10, 350));
    EXPECT_FLOAT_EQ(-180.0f, DeltaAngle(0, 180));
    EXPECT_FLOAT_EQ(0.0f, DeltaAngle(-720, 720));
}

// ---- Random ----

// Replays and --seed bug reports depend on these exact values on every platform and standard library.
TEST(Random, SequenceIsPinned) {
    // First output from seed 0, built from the published splitmix64 words for seed 0.
    const uint64_t s1 = 0x6E789E6AA1B965F4ull * 5;
    EXPECT_EQ(((s1 << 7) | (s1 >> 57)) * 9, Random(0).Next());

    Random rng(1);
    EXPECT_EQ(0xB3F2AF6D0FC710C5ull, rng.Next());
    EXPECT_EQ(0x853B559647364CEAull, rng.Next());
    rng.Seed(1);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(rng.Range(0, 100));
    EXPECT_EQ((std::vector<int>{70, 52, 57, 39, 69, 14}), ints);
    rng.Seed(1);
    EXPECT_EQ(0.702921867f, rng.Value());
    EXPECT_EQ(0.520436645f, rng.Value());
}

TEST(Random, SameSeedSameSequence) {
    Random a(99), b(99), c(100);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        const float va = a.Range(-5.0f, 5.0f);
        ASSERT_EQ(va, b.Range(-5.0f, 5.0f));
        differs |= va != c.Range(-5.0f, 5.0f);
        ASSERT_EQ(a.InsideUnitSphere(), b.InsideUnitSphere());
        ASSERT_EQ(a.Range(3, 17), b.Range(3, 17));
        c.InsideUnitSphere();
        c.Range(3, 17);
    }
    EXPECT_TRUE(differs);
    // Reseeding restarts the sequence from the top.
    a.Seed(99);
    Random fresh(99);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(fresh.Next(), a.Next());
}

TEST(Random, IntRangeEnds) {
    Random rng(7);
    bool seen[2] = {false, false};
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(1, rng.Range(1, 1));
        const int v = rng.Range(0, 2);
        ASSERT_TRUE(v == 0 || v == 1) << v;
        seen[v] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST(Random, ReversedIntRangeCountsDownFromA) {
    Random rng(8);
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 1000; ++i) {
        const int v = rng.Range(5, 2); // (2, 5]
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 5);
        seen[v - 3] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(Random, FullIntRangeDoesNotOverflow) {
    Random rng(9);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = rng.Range(INT_MIN, INT_MAX);
        ASSERT_NE(INT_MAX, v);
        negative |= v < 0;
        positive |= v > 0;
        const int w = rng.Range(INT_MAX, INT_MIN);
        ASSERT_NE(INT_MIN, w);
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, RealRangeCoversBothEndsInEitherOrder) {
    Random rng(10);
    float lo = 10, hi = -10;
    for (int i = 0; i < 2000; ++i) {
        const float v = rng.Range(6.0f, -2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 6.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float u = rng.Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_LT(lo, -1.9f);
    EXPECT_GT(hi, 5.9f);
    EXPECT_EQ(2.5f, rng.Range(2.5f, 2.5f));
    const float huge = rng.Range(-FLT_MAX, FLT_MAX);
    EXPECT_TRUE(std::isfinite(huge));
}

TEST(Random, InsideUnitSphereFillsTheBall) {
    Random rng(11);
    const int n = 4000;
    int inner = 0, octants[8] = {};
    Vec3 sum(0);
    for (int i = 0; i < n; ++i) {
        const Vec3 p = rng.InsideUnitSphere();
        ASSERT_LE(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z, 1.0);
        inner += glm::length(p) < 0.5f;
        ++octants[(p.x < 0) | (p.y < 0) << 1 | (p.z < 0) << 2];
        sum += p;
    }
    // A uniform ball has 1/8 of its volume inside half the radius (a surface or cube sampler would not).
    EXPECT_NEAR(0.125, double(inner) / n, 0.03);
    for (int count : octants) EXPECT_NEAR(n / 8, count, 150);
    EXPECT_LT(glm::length(sum / float(n)), 0.05f);
}

TEST(Random, GlobalRandomIsOneSeededSource) {
    Random& g = GlobalRandom();
    EXPECT_EQ(&g, &GlobalRandom());
    g.Seed(1234);
    Random local(1234);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(local.Range(0, 1000), GlobalRandom().Range(0, 1000));
}

} // namespace
} // namespace rf
