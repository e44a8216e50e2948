/*
 * Checks the built-in meshes, full and coarse, against what they promise: unit size, centred, unit
 * normals, a radius that holds every vertex, and outward faces.
 */
#include "platform/render/mesh.hpp"

#include <gtest/gtest.h>

namespace chomp::test {
namespace {

TEST(Primitives, EveryOneIsUnitSizedCentredAndFacesOutward) {
    for (int slot = 0; slot < kMeshSlots; ++slot) {
        // Coarse meshes follow the full ones, so the remainder gives the primitive and slot != i
        // marks a coarse one.
        int i = slot % int(Primitive::Count);
        SCOPED_TRACE(primitiveName(i) + std::string(slot == i ? "" : " (coarse)"));
        EXPECT_EQ(primitiveIndex(primitiveName(i)), i);
        const MeshData& m = meshInSlot(slot);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Starts inside out, so the first vertex replaces both bounds.
        Vec3 lo(1e9f), hi(-1e9f);
        for (auto& v : m.vertices) {
            lo = glm::min(lo, v.pos);
            hi = glm::max(hi, v.pos);
            EXPECT_NEAR(glm::length(v.normal), 1, 1e-4);
            EXPECT_GE(v.uv.x, 0);
            EXPECT_LE(v.uv.y, 1);
        }
        EXPECT_NEAR(hi.y, i == int(Primitive::Plane) ? 0.0f : 0.5f, 1e-4);
        EXPECT_NEAR(lo.y, i == int(Primitive::Plane) ? 0.0f : -0.5f, 1e-4);
        // The capsule is one unit tall but only half a unit wide.
        float width = i == int(Primitive::Capsule) ? 0.5f : 1.0f;
        EXPECT_NEAR(hi.x - lo.x, width, 1e-3);
        EXPECT_NEAR(hi.z - lo.z, width, 1e-3);
        EXPECT_NEAR(hi.x + lo.x, 0, 1e-3) << "centred";
        for (auto& v : m.vertices) EXPECT_LE(glm::length(v.pos), m.radius + 1e-5f);
        // Faces point outward: the renderer culls what turns counter-clockwise on screen.
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            ASSERT_LT(m.indices[t + 2], m.vertices.size());
            const auto &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                       &c = m.vertices[m.indices[t + 2]];
            // With a at the origin, b at (0, 0, 1) and c at (1, 0, 0) the cross product is (0, 1,
            // 0), facing up. A triangle without area gives zero and fails too.
            Vec3 face = glm::cross(b.pos - a.pos, c.pos - a.pos);
            EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0) << "triangle " << t / 3;
        }
    }
    EXPECT_EQ(primitiveIndex("teapot"), -1);
    // The index of an unknown name yields an empty mesh.
    EXPECT_TRUE(primitiveMesh(-1).indices.empty());
}

}  // namespace
}  // namespace chomp::test
