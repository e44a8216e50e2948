#pragma once
// The built-in meshes: unit-sized primitives centred on the origin, generated once.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace chomp {

struct MeshVertex {
    Vec3 pos;
    Vec3 normal;
    Vec2 uv;  // v = 0 at the top row of a picture
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles; seen from outside, in clockwise screen order
    float radius = 0;               // of the bounding sphere around the origin
};

enum class Primitive { Box, Sphere, Cylinder, Capsule, Cone, Wedge, Plane, Count };

// "box", "sphere", "cylinder", "capsule", "cone", "wedge", "plane"; -1 for anything else.
int primitiveIndex(std::string_view name);
const char* primitiveName(int index);
// Every primitive fits the cube from -0.5 to 0.5 (the plane lies flat at y = 0): the box,
// a sphere of diameter 1, a cylinder and a cone of diameter 1 and height 1 (the cone's tip
// up), a capsule of diameter 0.5 and height 1, a wedge rising toward -z.
//
// Round primitives also come coarse, for objects small on screen: far fewer vertices for
// the same look at a few pixels across (it matters on software renderers).
constexpr int kMeshSlots = 2 * int(Primitive::Count);  // fine ones, then coarse ones
const MeshData& primitiveMesh(int index, bool coarse = false);
inline bool hasCoarseMesh(int index) {
    return index == int(Primitive::Sphere) || index == int(Primitive::Cylinder) ||
           index == int(Primitive::Capsule) || index == int(Primitive::Cone);
}
// The slot of a mesh in the renderer's table.
inline int meshSlot(int index, bool coarse) {
    return coarse ? index + int(Primitive::Count) : index;
}
const MeshData& meshInSlot(int slot);

}  // namespace chomp
