#pragma once
// glm's matrices and quaternion functions, for the files that cast, invert or project, and
// the conversions between glm's quaternion and the engine's Quat (platform/core/math.hpp).
#include <glm/ext/quaternion_float.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/math.hpp"

namespace chomp {

inline glm::quat toGlm(Quat q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}
inline Quat fromGlm(const glm::quat& q) {
    return Quat(q.w, q.x, q.y, q.z);
}

}  // namespace chomp
