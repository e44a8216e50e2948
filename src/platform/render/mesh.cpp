/*
 * Computes the vertices and triangles of seven primitives, each with a fine and a coarse slot, and
 * keeps them in one table. The first call of meshInSlot() fills all 14 slots: build() picks a
 * generator, which adds vertices and faces to a Builder, and done() measures the radius and hands
 * the mesh over. Round shapes are put together from rings of vertices. Later calls only read the
 * table, so returned references stay valid until the program exits.
 */
#include "platform/render/mesh.hpp"

#include <array>
#include <cmath>

namespace chomp {

namespace {

constexpr float kPi = 3.14159265358979f;
// Indexed by Primitive, so the order has to follow the enum.
constexpr const char* kNames[] = {"box", "sphere", "cylinder", "capsule", "cone", "wedge", "plane"};

// Collects one mesh. Indices have 16 bits, so a mesh may hold at most 65536 vertices; the largest
// here, the fine sphere, has 17 rings of 25, or 425.
struct Builder {
    MeshData m;
    uint16_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m.vertices.push_back({p, glm::normalize(n), uv});
        return uint16_t(m.vertices.size() - 1);
    }
    // Orders every triangle so that the cross product of its edges points the way its
    // vertex normals do; the generators below then need not care about winding. In a
    // left-handed world such a face, seen from outside, turns clockwise on screen.
    void tri(uint16_t a, uint16_t b, uint16_t c) {
        const auto &va = m.vertices[a], &vb = m.vertices[b], &vc = m.vertices[c];
        Vec3 face = glm::cross(vb.pos - va.pos, vc.pos - va.pos);
        // Compares the square of twice the triangle's area. Where a strip meets a pole, one
        // triangle of each quad has two corners at the same point and is dropped, leaving 24
        // triangles instead of 48 in that row of the fine sphere.
        if (glm::dot(face, face) < 1e-12f) return;  // degenerate (a pole)
        // In cap(), the edges turn from +x towards +z, whose cross product points to -y: the
        // bottom cap keeps its order and the top one is swapped.
        if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // Corners in order around the quad.
    void quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    // Makes four vertices of its own, so neighbouring faces share no normals and edges stay sharp.
    // C++ leaves the order of the vertex() calls open, so index numbers may differ between
    // compilers, but each corner still reaches its place.
    void flatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
        quad(vertex(a, n, {0, 1}), vertex(b, n, {1, 1}), vertex(c, n, {1, 0}),
             vertex(d, n, {0, 0}));
    }
    // Moves the mesh out, so it has to be the last call on a Builder. The box gets a radius of
    // sqrt(0.75), about 0.866.
    MeshData done() {
        for (auto& v : m.vertices) m.radius = std::max(m.radius, glm::length(v.pos));
        return std::move(m);
    }
};

MeshData box() {
    Builder b;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (int s = -1; s <= 1; s += 2) {
            Vec3 n(0), u(0), v(0);
            n[axis] = float(s);
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            Vec3 c = n * h;
            b.flatQuad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    return b.done();
}

// A ring of vertices at height y with radius r, normals given per angle.
template <class NormalFn>
std::vector<uint16_t> ring(Builder& b, int slices, float y, float r, float v, NormalFn normal) {
    std::vector<uint16_t> out;
    // The last vertex repeats the first one's position with u = 1; sharing the first would run the
    // texture backwards from 23/24 to 0 in the last of 24 slices.
    for (int j = 0; j <= slices; ++j) {
        float a = 2 * kPi * float(j) / float(slices);
        Vec3 dir(std::cos(a), 0, std::sin(a));
        out.push_back(
            b.vertex(Vec3(dir.x * r, y, dir.z * r), normal(dir), {float(j) / float(slices), v}));
    }
    return out;
}

void strip(Builder& b, const std::vector<uint16_t>& top, const std::vector<uint16_t>& bottom) {
    for (size_t j = 0; j + 1 < top.size(); ++j)
        b.quad(top[j], top[j + 1], bottom[j + 1], bottom[j]);
}

void cap(Builder& b, int slices, float y, float r, float ny) {
    uint16_t centre = b.vertex(Vec3(0, y, 0), Vec3(0, ny, 0), {0.5f, 0.5f});
    auto rim = ring(b, slices, y, r, 0, [&](Vec3) { return Vec3(0, ny, 0); });
    for (int j = 0; j < slices; ++j) {
        float a = 2 * kPi * float(j) / float(slices);
        b.m.vertices[rim[j]].uv = {0.5f + 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a)};
        b.tri(centre, rim[j], rim[j + 1]);
    }
}

// Sphere rings from the top pole to the bottom one; `split` pulls the two halves apart
// (a capsule).
MeshData roundBody(float radius, float split, int slices, int stacks) {
    Builder b;
    std::vector<std::vector<uint16_t>> rings;
    for (int i = 0; i <= stacks; ++i) {
        // Two rings at the equator when split, so the straight part has its own row.
        float t = float(i) / float(stacks);
        float theta = kPi * t;
        float ny = std::cos(theta), rr = std::sin(theta);
        // For the capsule, radius 0.25 and split 0.25 put the poles at 0.5 and -0.5. The stack
        // count has to be even, or no ring falls on the equator, where the halves part.
        float yOff = split > 0 ? (i <= stacks / 2 ? split : -split) : 0.0f;
        auto makeRing = [&](float off) {
            return ring(b, slices, ny * radius + off, rr * radius, t,
                        [&](Vec3 d) { return Vec3(d.x * rr, ny, d.z * rr); });
        };
        rings.push_back(makeRing(yOff));
        if (split > 0 && i == stacks / 2) rings.push_back(makeRing(-split));
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) strip(b, rings[i], rings[i + 1]);
    return b.done();
}

MeshData cylinder(int n) {
    Builder b;
    auto side = [](Vec3 d) { return d; };
    auto top = ring(b, n, 0.5f, 0.5f, 0, side);
    auto bottom = ring(b, n, -0.5f, 0.5f, 1, side);
    strip(b, top, bottom);
    cap(b, n, 0.5f, 0.5f, 1);
    cap(b, n, -0.5f, 0.5f, -1);
    return b.done();
}

MeshData cone(int n) {
    Builder b;
    // Side normals lean up by radius / height = 0.5.
    auto side = [](Vec3 d) { return Vec3(d.x, 0.5f, d.z); };
    auto bottom = ring(b, n, -0.5f, 0.5f, 1, side);
    // The tip is a ring of radius 0 rather than one vertex, because each slice needs its own
    // normal there.
    auto tip = ring(b, n, 0.5f, 0.0f, 0, side);
    for (int j = 0; j < n; ++j) b.tri(tip[j], bottom[j + 1], bottom[j]);
    cap(b, n, -0.5f, 0.5f, -1);
    return b.done();
}

MeshData wedge() {
    Builder b;
    const float h = 0.5f;
    // Cross-section in (z, y): a right triangle with its tall side at z = -0.5.
    Vec3 slope = glm::normalize(Vec3(0, 1, 1));
    b.flatQuad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});  // bottom
    b.flatQuad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});  // back
    b.flatQuad({-h, h, -h}, {h, h, -h}, {h, -h, h}, {-h, -h, h}, slope);         // slope
    for (float x : {-h, h}) {
        Vec3 n(x > 0 ? 1.0f : -1.0f, 0, 0);
        b.tri(b.vertex({x, -h, -h}, n, {0, 1}), b.vertex({x, -h, h}, n, {1, 1}),
              b.vertex({x, h, -h}, n, {0, 0}));
    }
    return b.done();
}

MeshData plane() {
    Builder b;
    const float h = 0.5f;
    b.flatQuad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, 1, 0});
    return b.done();
}

// Box, wedge and plane ignore `coarse`, so their coarse slots hold a second copy of the same mesh.
MeshData build(int i, bool coarse) {
    switch (Primitive(i)) {
        case Primitive::Box:
            return box();
        case Primitive::Sphere:
            return coarse ? roundBody(0.5f, 0, 12, 6) : roundBody(0.5f, 0, 24, 16);
        case Primitive::Cylinder:
            return cylinder(coarse ? 12 : 24);
        case Primitive::Capsule:
            return coarse ? roundBody(0.25f, 0.25f, 8, 6) : roundBody(0.25f, 0.25f, 20, 12);
        case Primitive::Cone:
            return cone(coarse ? 12 : 24);
        case Primitive::Wedge:
            return wedge();
        case Primitive::Plane:
            return plane();
        default:
            return {};
    }
}

}  // namespace

int primitiveIndex(std::string_view name) {
    for (int i = 0; i < int(Primitive::Count); ++i)
        if (name == kNames[i]) return i;
    return -1;
}

const char* primitiveName(int index) {
    return index >= 0 && index < int(Primitive::Count) ? kNames[index] : "";
}

const MeshData& meshInSlot(int slot) {
    // Slot 9 becomes primitive 9 % 7 = 2, a cylinder, and is coarse because 9 >= 7. C++ runs this
    // initialiser once, even when threads race for the first call.
    static const std::array<MeshData, size_t(kMeshSlots)> meshes = [] {
        std::array<MeshData, size_t(kMeshSlots)> a;
        for (int i = 0; i < kMeshSlots; ++i)
            a[size_t(i)] = build(i % int(Primitive::Count), i >= int(Primitive::Count));
        return a;
    }();
    static const MeshData empty;
    return slot >= 0 && slot < kMeshSlots ? meshes[size_t(slot)] : empty;
}

const MeshData& primitiveMesh(int index, bool coarse) {
    // Checked before the slot is computed: a fine index 7 would otherwise land on the coarse box,
    // and a coarse -1 on the fine plane.
    if (index < 0 || index >= int(Primitive::Count)) return meshInSlot(-1);
    return meshInSlot(meshSlot(index, coarse));
}

}  // namespace chomp
