#pragma once
// Vector and rotation helpers. The world is left-handed like most game editors:
// x right, y up, z forward. Euler angles are degrees, applied z, then x, then y.
// Vectors are glm's, with its common, geometric and angle functions. A rotation is a Quat of
// our own: glm's quaternion header brings its matrices along, some 10,000 lines for every file
// that sees an object. A file that needs matrix or quaternion functions (casts, inverses,
// projections) includes platform/core/math_glm.hpp, which converts between the two.
#include <glm/common.hpp>
#include <glm/fwd.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace chomp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat4 = glm::mat4;  // complete in platform/core/math_glm.hpp

// A rotation as a unit quaternion, laid out and built as glm's (x, y, z, w in memory, the
// constructor taking w first). The two products are glm's, term for term in the same order,
// so a rotation comes out to the last bit as it did with glm's type (the build fuses no
// multiply and add); everything else is glm's own code in math.cpp.
struct Quat {
    float x, y, z, w;
    Quat() = default;  // as glm's: uninitialised, or all zero when value-initialised
    constexpr Quat(float w_, float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Quat&) const = default;
};
// q, then p.
inline Quat operator*(Quat p, Quat q) {
    return Quat(p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z,
                p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
                p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x);
}
// v rotated by q.
inline Vec3 operator*(Quat q, Vec3 v) {
    const Vec3 axis(q.x, q.y, q.z);
    const Vec3 uv(glm::cross(axis, v));
    const Vec3 uuv(glm::cross(axis, uv));
    return v + ((uv * q.w) + uuv) * 2.0f;
}
// The inverse rotation (of a unit quaternion, its conjugate), and the same turned to unit
// length first.
Quat inverse(Quat q);
Quat normalize(Quat q);
float length(Quat q);
float dot(Quat a, Quat b);  // 1 or -1 for one rotation

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    Vec4 vec() const { return {r, g, b, a}; }
};

float distance(Vec3 a, Vec3 b);
float sqrLength(Vec3 v);
// Moves current toward target by at most maxStep, never past it.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxStep);
// Rotation whose forward (+z) looks along dir, with up as close to `up` as possible.
Quat lookRotation(Vec3 dir, Vec3 up = Vec3(0, 1, 0));
Quat slerp(Quat a, Quat b, float t);
// Rotation by `radians` about the unit vector `axis`.
Quat angleAxis(float radians, Vec3 axis);
Quat eulerToQuat(Vec3 degrees);
Vec3 quatToEuler(Quat q);  // degrees, each in [0, 360)
Quat identityQuat();

// a + b kept inside the 32-bit range: a count that would pass the largest (or smallest)
// value stays there instead of wrapping.
int saturatingAdd(int a, int b);

// Critically damped smoothing toward target. `velocity` is the caller's state kept between
// frames. No speed limit; never overshoots the target.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace chomp
