#pragma once
// What a mesh renderer covers, as geometry: its primitive's shape in the renderer's world
// transform (a sphere exactly, every other primitive as the box it fills). Sight lines are
// tested against what is drawn, whatever collision shapes an object has.
#include "platform/render/render.hpp"

namespace chomp {

// Whether the segment from a to b passes through the drawn shape (or starts or ends in it).
// False for a renderer whose mesh is no built-in primitive or whose scale is flat to zero.
bool drawnShapeCrossesSegment(const MeshRenderer& m, Vec3 a, Vec3 b);
// Whether the point lies inside the drawn shape.
bool drawnShapeHolds(const MeshRenderer& m, Vec3 p);
// A sphere round the drawn shape; false (and nothing set) as for the tests above.
bool drawnShapeSphere(const MeshRenderer& m, Vec3& centre, float& radius);

}  // namespace chomp
