/*
 * Works out rotations, eased motion and a clamped integer sum without keeping any state. Rotations
 * pass through glm's quaternion type and back, while sines, cosines and their inverses come from
 * the portable functions. The Euler conversions are a pair built on one axis order, and smoothDamp
 * relies on its caller to hand the same velocity back on every step.
 */
#include "platform/core/math.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "platform/core/math_glm.hpp"
#include "platform/core/portable_math.hpp"

namespace chomp {

Quat inverse(Quat q) {
    return fromGlm(glm::inverse(toGlm(q)));
}
Quat normalize(Quat q) {
    return fromGlm(glm::normalize(toGlm(q)));
}
float length(Quat q) {
    return glm::length(toGlm(q));
}
float dot(Quat a, Quat b) {
    return glm::dot(toGlm(a), toGlm(b));
}

float distance(Vec3 a, Vec3 b) {
    return glm::length(a - b);
}
float sqrLength(Vec3 v) {
    return glm::dot(v, v);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxStep) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters for a negative maxStep, where the division below would otherwise be by
    // zero.
    if (len <= maxStep || len == 0.0f) return target;
    return current + d / len * maxStep;
}

Quat identityQuat() {
    return Quat(1, 0, 0, 0);
}

Quat lookRotation(Vec3 dir, Vec3 up) {
    float len = glm::length(dir);
    if (len < 1e-6f) return identityQuat();
    Vec3 f = dir / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight up or down: pick any right axis.
        r = glm::cross(Vec3(0, 0, 1), f);
        // Still no axis when dir and up both lie along z, so x is taken outright.
        if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: local x, y, z in world space
    return fromGlm(glm::normalize(glm::quat_cast(m)));
}

// glm's slerp, on the portable functions: along the shorter arc, and a plain blend of the
// components where the two are so close that the arc's sine would lose its digits.
Quat slerp(Quat qa, Quat qb, float t) {
    glm::quat a = toGlm(qa), b = toGlm(qb);
    t = std::clamp(t, 0.0f, 1.0f);
    float cosTheta = glm::dot(a, b);
    // q and -q are the same rotation; flipping one sign picks the shorter way round.
    if (cosTheta < 0) {
        b = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1 - std::numeric_limits<float>::epsilon())
        return Quat(glm::mix(a.w, b.w, t), glm::mix(a.x, b.x, t), glm::mix(a.y, b.y, t),
                    glm::mix(a.z, b.z, t));
    float angle = portable::acos(cosTheta);
    return fromGlm((portable::sin((1 - t) * angle) * a + portable::sin(t * angle) * b) /
                   portable::sin(angle));
}

Quat angleAxis(float radians, Vec3 axis) {
    // A quaternion holds half the angle: 90 degrees about y gives w and y of about 0.707 each.
    float half = radians * 0.5f;
    return fromGlm(glm::quat(portable::cos(half), axis * portable::sin(half)));
}

Quat eulerToQuat(Vec3 deg) {
    Vec3 r = glm::radians(deg);
    Quat qx = angleAxis(r.x, Vec3(1, 0, 0));
    Quat qy = angleAxis(r.y, Vec3(0, 1, 0));
    Quat qz = angleAxis(r.z, Vec3(0, 0, 1));
    // The rightmost factor turns first. quatToEuler takes this exact product apart, so the order
    // has to change in both or in neither.
    return fromGlm(glm::normalize(toGlm(qy) * toGlm(qx) * toGlm(qz)));
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Keeps the result below 360 and hides rounding noise: -0.0001 would become 359.9999 and reads
    // as 0 instead.
    if (a >= 359.9995f) a = 0.0f;
    return a;
}

Vec3 quatToEuler(Quat q) {
    // Inverse of eulerToQuat (y * x * z order).
    glm::mat3 m = glm::mat3_cast(glm::normalize(toGlm(q)));
    // m = Ry * Rx * Rz ; m[col][row]
    float sx = -m[2][1];
    // Rounding can push the sine slightly past 1, where the arcsine has no value.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = portable::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = portable::atan2(m[2][0], m[2][2]);
        z = portable::atan2(m[0][1], m[1][1]);
    } else {
        // Within about a quarter degree of straight up or down, y and z turn about the same axis
        // and only their combination can be recovered. It all goes to y: angles (90, 30, 10) read
        // back as (90, 20, 0), the same rotation.
        y = portable::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // Leaves velocity alone and keeps the division by deltaTime further down from meeting zero.
    if (deltaTime <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x), about 0.368 for x = 1. It stays between 0 and 1 for any positive x, so
    // a long frame cannot make the motion blow up.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // Never past the target.
    if ((target - current > 0.0f) == (result > target)) {
        // With result equal to target the velocity comes out as 0, so the next call starts from
        // rest.
        result = target;
        velocity = (result - target) / deltaTime;
    }
    return result;
}

int saturatingAdd(int a, int b) {
    // Summed in 64 bits because int overflow is undefined: 2147483647 + 1 is held exactly, then
    // clamped to 2147483647.
    int64_t sum = int64_t(a) + int64_t(b);
    return int(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max()));
}

}  // namespace chomp
