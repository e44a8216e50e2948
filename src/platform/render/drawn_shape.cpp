/*
 * Answers segment and point tests by moving the query into the primitive's own space, where the
 * shape is a sphere of radius 0.5 or an axis-aligned box. The constructor captures the transform
 * and a bounding sphere; the tests try that sphere first and invert the matrix only once the query
 * gets past it. The object is a snapshot, so a renderer that moves needs a new one.
 */
#include "platform/render/drawn_shape.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/mesh.hpp"

namespace chomp {

DrawnShape::DrawnShape(const MeshRenderer& m) {
    int mesh = primitiveIndex(m.mesh);
    if (mesh < 0) return;
    model_ = m.gameObject().worldMatrix();
    centre_ = Vec3(model_[3]);
    float scale = std::sqrt(std::max({glm::dot(Vec3(model_[0]), Vec3(model_[0])),
                                      glm::dot(Vec3(model_[1]), Vec3(model_[1])),
                                      glm::dot(Vec3(model_[2]), Vec3(model_[2]))}));
    radius_ = primitiveMesh(mesh).radius * scale;
    // A matrix this close to singular has no usable inverse; marking the shape empty keeps local()
    // from inverting it.
    empty_ = std::fabs(glm::determinant(glm::mat3(model_))) < 1e-12f;
    round_ = mesh == int(Primitive::Sphere);
    if (mesh == int(Primitive::Capsule)) half_ = {0.25f, 0.5f, 0.25f};
    if (mesh == int(Primitive::Plane)) half_.y = 0;
}

bool DrawnShape::local() {
    if (empty_) return false;
    if (!haveLocal_) toLocal_ = glm::inverse(model_);
    haveLocal_ = true;
    return true;
}

bool DrawnShape::crosses(Vec3 wa, Vec3 wb) {
    if (empty_) return false;
    // Cheap rejection first: the segment against the bounding sphere.
    Vec3 ab = wb - wa;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? std::clamp(glm::dot(centre_ - wa, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vec3 near = wa + ab * t - centre_;
    if (glm::dot(near, near) > radius_ * radius_ || !local()) return false;
    Vec3 a(toLocal_ * Vec4(wa, 1)), d = Vec3(toLocal_ * Vec4(wb, 1)) - a;
    if (round_) {
        // |a + t d| <= 0.5 for some t in [0, 1].
        float qa = glm::dot(d, d), qb = 2 * glm::dot(a, d), qc = glm::dot(a, a) - 0.25f;
        if (qc <= 0) return true;
        if (qa <= 0) return false;
        float disc = qb * qb - 4 * qa * qc;
        if (disc < 0) return false;
        // The start is outside here, so both roots share a sign and the smaller decides: a =
        // (-1,0,0), d = (2,0,0) gives (4 - 2) / 8 = 0.25.
        float hit = (-qb - std::sqrt(disc)) / (2 * qa);
        return hit >= 0 && hit <= 1;
    }
    // lo..hi is the stretch of the segment inside all the slabs tested so far; once it is empty
    // the box is missed.
    float lo = 0, hi = 1;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, and dividing by d[i] would blow up: only where the
        // segment starts matters.
        if (std::fabs(d[i]) < 1e-9f) {
            if (std::fabs(a[i]) > half_[i]) return false;
            continue;
        }
        float t0 = (-half_[i] - a[i]) / d[i], t1 = (half_[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi) return false;
    }
    return true;
}

bool DrawnShape::holds(Vec3 wp) {
    if (empty_ || glm::dot(wp - centre_, wp - centre_) > radius_ * radius_ || !local())
        return false;
    Vec3 p(toLocal_ * Vec4(wp, 1));
    if (round_) return glm::dot(p, p) <= 0.25f;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(p[i]) > half_[i]) return false;
    return true;
}

}  // namespace chomp
