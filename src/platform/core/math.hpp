#pragma once
// Vector and rotation helpers on glm. The world is left-handed like most game editors:
// x right, y up, z forward. Euler angles are degrees, applied z, then x, then y.
// The vector and quaternion types and the common, geometric and angle functions; a file that
// needs matrix or quaternion functions (casts, inverses, projections) includes them itself.
#include <glm/common.hpp>
#include <glm/ext/quaternion_float.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace chomp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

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
