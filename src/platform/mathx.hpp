// Rotation, interpolation and stepping helpers shared by the engine and the game (angles in degrees).
#pragma once

#include "platform/types.hpp"

#include <cmath>
#include <cstring>

// World frame: +x screen-right, +y up, +z forward into the screen (left-handed). Rotations follow the
// right-hand rule about each axis, so a positive turn about +y swings forward (+z) toward +x (right), a
// positive turn about +x tips forward down, and a positive turn about +z rolls +x toward +y.
namespace rf {

// Euler (x, y, z) means R = Ry(y) * Rx(x) * Rz(z): roll about the object's own forward first, then pitch,
// then heading about world up. Changing only z spins the object about its forward without moving it.
Quat EulerToQuat(Vec3 deg);

// The three single-axis turns of the last angles put through EulerToQuat(deg, cache), each kept
// while its angle keeps the same bits: an animated turn that moves one axis at a time works out
// only that axis's sine and cosine. The result is EulerToQuat(deg) to the bit.
struct EulerTurnCache {
    uint32_t bits[3] = {};
    bool valid[3] = {};
    glm::dquat turn[3];
    glm::dquat yx; // turn[1] * turn[0], the product's first step, kept while both hold
    bool yxValid = false;
};
Quat EulerToQuat(Vec3 deg, EulerTurnCache& cache);

// Whether two values hold the same bits (what a cache of a pure function may key on: -0 and 0
// differ, a NaN equals itself).
template <class V> bool SameBits(const V& a, const V& b) { return std::memcmp(&a, &b, sizeof(V)) == 0; }

// Inverse of EulerToQuat with every angle in [0, 360). x comes from the forward's height, y from its
// heading, z from how far right and up are turned about forward. Looking straight up or down (x = 90 or
// 270) y and z turn about the same line, so z is reported as 0 and the whole turn goes into y.
Vec3 QuatToEuler(Quat q);

// Right-hand-rule turn of `deg` about `axis` (normalised here). A zero axis gives identity.
inline Quat AngleAxis(float deg, Vec3 axis) {
    const float len = glm::length(axis);
    if (!(len > 0.0f) || !std::isfinite(len)) return Quat(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(deg), axis / len);
}

// Rotation taking +z to normalize(forward) and +y to the part of `up` orthogonal to forward, with
// right = normalize(cross(up, forward)). Never NaN: forward zero gives identity; up zero or parallel to
// forward gives the shortest-arc turn from +z to forward (180 degrees about +y when forward is -z).
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

// Shortest-path spherical blend; t is clamped to [0, 1] and the result is unit length. t >= 1 returns b
// itself (normalised only if it was not already unit), so callers can tell when a turn has finished.
Quat Slerp(Quat a, Quat b, float t);

// Blend factor clamped to [0, 1]; NaN counts as 0 so a bad timer freezes a blend instead of poisoning it.
inline float Clamp01(float t) { return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f; }

// Linear blends with t clamped to [0, 1]; t = 0 gives a and t = 1 gives b exactly.
inline float Lerp(float a, float b, float t) {
    t = Clamp01(t);
    return a * (1.0f - t) + b * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    t = Clamp01(t);
    return a * (1.0f - t) + b * t;
}
inline Color Lerp(Color a, Color b, float t) {
    return Color{Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// One step from a toward b of at most maxDelta (per call, so scale by dt for per-second speeds). Once b is
// within reach the result is b bit for bit, so callers may test arrival with ==. Negative or NaN
// maxDelta means no movement.
inline float MoveTowards(float a, float b, float maxDelta) {
    if (!(maxDelta > 0.0f)) maxDelta = 0.0f;
    const float delta = b - a;
    if (std::fabs(delta) <= maxDelta) return b;
    return delta > 0.0f ? a + maxDelta : a - maxDelta;
}
inline Vec3 MoveTowards(Vec3 a, Vec3 b, float maxDelta) {
    if (!(maxDelta > 0.0f)) maxDelta = 0.0f;
    const Vec3 delta = b - a;
    const float dist = glm::length(delta);
    if (dist <= maxDelta) return b;
    return a + delta * (maxDelta / dist);
}

// Positions closer than 1e-5 world units count as the same point.
inline bool ApproxEqual(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

// Signed shortest turn from `fromDeg` to `toDeg`, in [-180, 180).
inline float DeltaAngle(float fromDeg, float toDeg) {
    double d = std::fmod(double(toDeg) - double(fromDeg), 360.0);
    if (d < -180.0) d += 360.0;
    else if (d >= 180.0) d -= 360.0;
    const float f = float(d);
    return f >= 180.0f ? -180.0f : f; // 179.99999999 can round up to 180 in float
}

// The object's own axes in world space.
inline Vec3 Forward(Quat q) { return q * Vec3(0, 0, 1); }
inline Vec3 Right(Quat q) { return q * Vec3(1, 0, 0); }
inline Vec3 Up(Quat q) { return q * Vec3(0, 1, 0); }

} // namespace rf
