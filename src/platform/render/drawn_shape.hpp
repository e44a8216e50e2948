#pragma once
// What a mesh renderer covers, as geometry: its primitive's shape in the renderer's world
// transform (a sphere exactly, every other primitive as the box it fills). Sight lines are
// tested against what is drawn, whatever collision shapes an object has.
#include "platform/core/math_glm.hpp"
#include "platform/render/render.hpp"

namespace chomp {

class DrawnShape {
public:
    // The renderer's shape where it stands now; empty (nothing is ever hit) for a mesh that
    // is no built-in primitive or a scale flat to zero.
    explicit DrawnShape(const MeshRenderer& m);
    bool empty() const { return empty_; }
    // A sphere round the shape.
    Vec3 centre() const { return centre_; }
    float radius() const { return radius_; }
    // Whether the segment from a to b passes through the shape (or starts or ends in it).
    bool crosses(Vec3 a, Vec3 b);
    // Whether the point lies inside the shape.
    bool holds(Vec3 p);

private:
    bool local();  // takes the world-to-shape transform once, when a test needs it
    Mat4 model_{1}, toLocal_{1};
    Vec3 centre_{0}, half_{0.5f};
    float radius_ = 0;
    bool empty_ = true, round_ = false, haveLocal_ = false;
};

inline bool drawnShapeCrossesSegment(const MeshRenderer& m, Vec3 a, Vec3 b) {
    return DrawnShape(m).crosses(a, b);
}
inline bool drawnShapeHolds(const MeshRenderer& m, Vec3 p) {
    return DrawnShape(m).holds(p);
}

}  // namespace chomp
