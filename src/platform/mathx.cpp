// Euler conversion, look rotation and spherical blending (worked in double, stored as float).
#include "platform/mathx.hpp"

#include <cfloat>

namespace rf {
namespace {

using DVec3 = glm::dvec3;
using DQuat = glm::dquat;

const Quat kIdentity(1, 0, 0, 0);

DQuat ToDouble(Quat q) { return DQuat(q.w, q.x, q.y, q.z); }
Quat ToFloat(const DQuat& q) { return Quat(float(q.w), float(q.x), float(q.y), float(q.z)); }

// Unit quaternions are handed back untouched so Slerp's end points stay bit-identical to what the caller
// passed; anything else is rescaled, and a zero or non-finite one becomes identity rather than NaN.
Quat UnitOrIdentity(Quat q) {
    const float len2 = glm::dot(q, q);
    if (std::fabs(len2 - 1.0f) <= 4.0f * FLT_EPSILON) return q;
    const double len = glm::length(ToDouble(q));
    if (!(len > 0.0) || !std::isfinite(len)) return kIdentity;
    return ToFloat(ToDouble(q) / len);
}

// Angles come out of atan2 in (-180, 180]; stored ones live in [0, 360) and never read -0 or 360.
float Fold360(double deg) {
    double d = std::fmod(deg, 360.0);
    if (d < 0.0) d += 360.0;
    const float f = float(d); // 359.9999999 rounds to 360 in float
    return (f >= 360.0f || f == 0.0f) ? 0.0f : f;
}

// Forward this close to straight up or down (horizontal length of the unit forward, about 0.0006 degrees
// of pitch) leaves the heading/roll split at the mercy of float noise in the quaternion, so treat it as
// the gimbal case.
constexpr double kGimbalHorizontal = 1e-5;

// Up closer than this (sine of the angle) to forward gives no usable roll.
constexpr double kParallelSine = 1e-6;

} // namespace

namespace {
// The turn of `deg` about world axis `axis` (0 = x, 1 = y, 2 = z).
DQuat AxisTurn(int axis, float deg) {
    DVec3 v(0);
    v[axis] = 1;
    return glm::angleAxis(glm::radians(double(deg)), v);
}
Quat Compose(const DQuat& qx, const DQuat& qy, const DQuat& qz) { return ToFloat(glm::normalize(qy * qx * qz)); }
} // namespace

Quat EulerToQuat(Vec3 deg) { return Compose(AxisTurn(0, deg.x), AxisTurn(1, deg.y), AxisTurn(2, deg.z)); }

Quat EulerToQuat(Vec3 deg, EulerTurnCache& cache) {
    for (int i = 0; i < 3; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &deg[i], sizeof bits);
        if (cache.valid[i] && cache.bits[i] == bits) continue;
        cache.turn[i] = AxisTurn(i, deg[i]);
        cache.bits[i] = bits;
        cache.valid[i] = true;
        if (i < 2) cache.yxValid = false;
    }
    if (!cache.yxValid) {
        cache.yx = cache.turn[1] * cache.turn[0];
        cache.yxValid = true;
    }
    // qy * qx * qz multiplies left to right: the same steps as Compose
    return ToFloat(glm::normalize(cache.yx * cache.turn[2]));
}

Vec3 QuatToEuler(Quat q) {
    DQuat d = ToDouble(q);
    const double len = glm::length(d);
    if (!(len > 0.0) || !std::isfinite(len)) return Vec3(0);
    d /= len;

    const DVec3 f = d * DVec3(0, 0, 1);
    const DVec3 r = d * DVec3(1, 0, 0);
    const DVec3 u = d * DVec3(0, 1, 0);

    // With f = (sin y cos x, -sin x, cos y cos x), r.y = cos x sin z and u.y = cos x cos z. atan2 against
    // the horizontal length is asin(-f.y) without asin's loss of precision near the poles.
    const double horizontal = std::hypot(f.x, f.z);
    double x, y, z;
    if (horizontal < kGimbalHorizontal) {
        // Straight down (x = 90): r = (cos(y - z), 0, -sin(y - z)); straight up (x = -90) the same with
        // y + z. Either way z = 0 leaves y = atan2(-r.z, r.x).
        x = f.y < 0.0 ? 90.0 : -90.0;
        y = glm::degrees(std::atan2(-r.z, r.x));
        z = 0.0;
    } else {
        x = glm::degrees(std::atan2(-f.y, horizontal));
        y = glm::degrees(std::atan2(f.x, f.z));
        z = glm::degrees(std::atan2(r.y, u.y));
    }
    return Vec3(Fold360(x), Fold360(y), Fold360(z));
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const DVec3 fwd(forward);
    const double fwdLen = glm::length(fwd);
    if (!(fwdLen > 0.0) || !std::isfinite(fwdLen)) return kIdentity;
    const DVec3 f = fwd / fwdLen;

    const DVec3 upd(up);
    const double upLen = glm::length(upd);
    if (upLen > 0.0 && std::isfinite(upLen)) {
        const DVec3 side = glm::cross(upd / upLen, f);
        const double sideLen = glm::length(side);
        if (sideLen > kParallelSine) {
            const DVec3 right = side / sideLen;
            const DVec3 trueUp = glm::cross(f, right);
            return ToFloat(glm::normalize(glm::quat_cast(glm::dmat3(right, trueUp, f))));
        }
    }

    // No usable up: the smallest turn from +z onto forward, half-angle form (1 + cos, cross(+z, f)).
    const DQuat arc(1.0 + f.z, -f.y, f.x, 0.0);
    const double arcLen = glm::length(arc);
    if (arcLen > 1e-30) return ToFloat(arc / arcLen);
    return Quat(0, 0, 1, 0); // forward is -z: half a turn about +y keeps up as up
}

Quat Slerp(Quat a, Quat b, float t) {
    const Quat from = UnitOrIdentity(a);
    const Quat to = UnitOrIdentity(b);
    if (!(t > 0.0f)) return from;
    if (t >= 1.0f) return to;

    const DQuat p = ToDouble(from);
    DQuat q = ToDouble(to);
    double cosTheta = glm::dot(p, q);
    if (cosTheta < 0.0) { // q and -q are the same turn; take the short way round
        q = -q;
        cosTheta = -cosTheta;
    }

    const double s = t;
    DQuat out;
    if (cosTheta > 0.9999) {
        out = p * (1.0 - s) + q * s; // nearly equal: sin(theta) is too small to divide by
    } else {
        const double theta = std::acos(cosTheta);
        const double sinTheta = std::sin(theta);
        out = p * (std::sin((1.0 - s) * theta) / sinTheta) + q * (std::sin(s * theta) / sinTheta);
    }
    return ToFloat(out / glm::length(out));
}

} // namespace rf
