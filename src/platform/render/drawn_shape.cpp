#include "platform/render/drawn_shape.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/mesh.hpp"

namespace chomp {

namespace {

void sphereOf(const Mat4& model, int mesh, Vec3& centre, float& radius) {
    centre = Vec3(model[3]);
    float scale = std::sqrt(std::max({glm::dot(Vec3(model[0]), Vec3(model[0])),
                                      glm::dot(Vec3(model[1]), Vec3(model[1])),
                                      glm::dot(Vec3(model[2]), Vec3(model[2]))}));
    radius = primitiveMesh(mesh).radius * scale;
}

struct Local {
    Vec3 a, b;          // the segment in the primitive's own space
    Vec3 half{0.5f};    // the box the primitive fills
    bool round = false;  // a sphere of radius 0.5
};

// The segment in the renderer's primitive space; false when there is nothing to test.
bool toLocal(const MeshRenderer& m, Vec3 a, Vec3 b, Local& out) {
    int mesh = primitiveIndex(m.mesh);
    if (mesh < 0) return false;
    Mat4 model = m.gameObject().worldMatrix();
    // Cheap rejection first: the segment against the bounding sphere.
    Vec3 centre;
    float radius;
    sphereOf(model, mesh, centre, radius);
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? std::clamp(glm::dot(centre - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vec3 near = a + ab * t - centre;
    if (glm::dot(near, near) > radius * radius) return false;
    if (std::fabs(glm::determinant(glm::mat3(model))) < 1e-12f) return false;
    Mat4 inv = glm::inverse(model);
    out.a = Vec3(inv * Vec4(a, 1));
    out.b = Vec3(inv * Vec4(b, 1));
    if (mesh == int(Primitive::Sphere)) out.round = true;
    if (mesh == int(Primitive::Capsule)) out.half = {0.25f, 0.5f, 0.25f};
    if (mesh == int(Primitive::Plane)) out.half.y = 0;
    return true;
}

bool crosses(const Local& l) {
    Vec3 d = l.b - l.a;
    if (l.round) {
        // |a + t d| <= 0.5 for some t in [0, 1].
        float qa = glm::dot(d, d), qb = 2 * glm::dot(l.a, d), qc = glm::dot(l.a, l.a) - 0.25f;
        if (qc <= 0) return true;
        if (qa <= 0) return false;
        float disc = qb * qb - 4 * qa * qc;
        if (disc < 0) return false;
        float t = (-qb - std::sqrt(disc)) / (2 * qa);
        return t >= 0 && t <= 1;
    }
    float lo = 0, hi = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-9f) {
            if (std::fabs(l.a[i]) > l.half[i]) return false;
            continue;
        }
        float t0 = (-l.half[i] - l.a[i]) / d[i], t1 = (l.half[i] - l.a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi) return false;
    }
    return true;
}

}  // namespace

bool drawnShapeCrossesSegment(const MeshRenderer& m, Vec3 a, Vec3 b) {
    Local l;
    return toLocal(m, a, b, l) && crosses(l);
}

bool drawnShapeSphere(const MeshRenderer& m, Vec3& centre, float& radius) {
    int mesh = primitiveIndex(m.mesh);
    if (mesh < 0) return false;
    sphereOf(m.gameObject().worldMatrix(), mesh, centre, radius);
    return true;
}

bool drawnShapeHolds(const MeshRenderer& m, Vec3 p) {
    Local l;
    if (!toLocal(m, p, p, l)) return false;
    if (l.round) return glm::dot(l.a, l.a) <= 0.25f;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(l.a[i]) > l.half[i]) return false;
    return true;
}

}  // namespace chomp
