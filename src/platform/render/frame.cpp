/*
 * Turns the scene into a FramePlan: camera and light values first, then instanced batches for the
 * visible mesh renderers. plan() culls whole blocks, then single spheres, picks mesh detail and
 * texture, and packs what separates one draw from another into a key. Opaque instances gather in
 * groups by key, see-through ones in a list sorted by depth; both are then copied into one
 * instance array that batches address by first and count. Groups, keys and pictures persist
 * between calls, so group and texture indexes must stay stable for the planner's life.
 */
#include "platform/render/frame.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/mesh.hpp"
#include "platform/render/render.hpp"
#include "platform/render/render_scene.hpp"

namespace chomp {

namespace {

// Six planes with normals pointing inward: a point is in view when dot(normal, point) + w is not
// negative for each of them.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        // Gribb and Hartmann: the clip-space planes read off the rows of view-projection.
        Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
        Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
        Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
        Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (int i = 0; i < 6; ++i) {
            // Scaled to unit normals so that plane distances come out in world units and can be
            // compared with a sphere's radius.
            float len = glm::length(Vec3(p[i]));
            planes[i] = len > 0 ? p[i] / len : p[i];
        }
    }
    bool outside(Vec3 c, float r) const {
        for (auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return true;
        return false;
    }
    // Wholly beyond one plane, with room for rounding: then so is every sphere in the box,
    // as outside() sees it.
    bool boxOutside(Vec3 lo, Vec3 hi) const {
        for (auto& p : planes) {
            Vec3 n(p);
            // The box corner furthest along the inward normal; if even that one is behind the
            // plane, the whole box is.
            Vec3 far(n.x >= 0 ? hi.x : lo.x, n.y >= 0 ? hi.y : lo.y, n.z >= 0 ? hi.z : lo.z);
            float slack =
                1e-5f * (std::fabs(p.w) + std::fabs(far.x) + std::fabs(far.y) + std::fabs(far.z)) +
                1e-5f;
            if (glm::dot(n, far) + p.w < -slack) return true;
        }
        return false;
    }
};

Vec3 rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

float property(const Material& m, const char* name, float fallback) {
    if (m.floats.empty()) return fallback;
    auto it = m.floats.find(name);
    return it == m.floats.end() ? fallback : it->second;
}

// Packs the mesh into bits 0-7, the shader into 8-9, the mirrored flag into 10 and the texture
// from 16 up, shifted by one so that -1 (none) becomes 0. Mesh 2, shader 1, not mirrored, texture
// 0 gives 2 + 256 + 65536 = 65794. Mesh slots must stay below 256, and plan() unpacks the same
// layout for see-through batches.
uint64_t batchKey(int mesh, int shader, bool mirrored, int texture) {
    return uint64_t(mesh) | uint64_t(shader) << 8 | uint64_t(mirrored) << 10 |
           uint64_t(texture + 1) << 16;
}

}  // namespace

// Gives the index into textures_ for a path, or -1 for none. Each path is loaded once per planner.
int FramePlanner::textureSlot(Engine& e, const std::string& path) {
    if (path.empty()) return -1;
    auto it = textureByPath_.find(path);
    if (it != textureByPath_.end()) return it->second;
    int slot = -1;
    std::string why;
    if (PicturePtr p = loadPicture(e.assetsDir(), path, &why)) {
        slot = int(textures_.size());
        textures_.push_back(std::move(p));
    } else {
        e.log().warning("texture \"" + path + "\" " +
                        (why == "missing" ? "not found" : "cannot be used (" + why + ")") +
                        "; drawing without it");
    }
    // Failures are remembered too, so a bad path is neither loaded nor warned about again on later
    // frames.
    textureByPath_[path] = slot;
    return slot;
}

void FramePlanner::plan(Engine& e, float aspect, FramePlan& out) {
    out.instances.clear();
    out.opaque.clear();
    out.transparent.clear();
    out.objects = out.culled = 0;
    out.pointCount = 0;
    // Only the instances go: groupByKey_ holds indexes into groups_, so a group keeps its place
    // once made, and its storage is reused.
    for (auto& g : groups_) g.items.clear();
    see_.clear();

    // Entries follow every move even in frames without a camera: the list of moves is taken.
    if (RenderScene* scene = findRenderScene(e)) scene->meshes.refresh(e);
    Camera* cam = mainCamera(e);
    // Without a camera the lists and counts are already cleared, but the view and light fields
    // keep their old values, so check this flag before using them.
    out.hasCamera = cam != nullptr;
    if (!cam) return;
    out.view = cam->view();
    out.projection = cam->projection(aspect);
    out.viewProjection = out.projection * out.view;
    out.cameraPosition = cam->gameObject().position();
    out.background = cam->background.vec();
    out.fogStart = cam->fogStart;
    // Keeps the fog range from having zero or negative width.
    out.fogEnd = std::max(cam->fogEnd, cam->fogStart + 0.01f);

    RenderScene* rs = findRenderScene(e);
    // Lights: the first directional light is the sun; a default one when there is none.
    bool sun = false;
    if (rs)
        for (Light* l : rs->lights.items) {
            if (!l) continue;
            if (!l->isActiveAndEnabled()) continue;
            Vec3 c = rgb(l->color) * l->intensity;
            if (l->kind == int(LightKind::Directional)) {
                // Further directional lights are dropped, not treated as point lights.
                if (sun) continue;
                sun = true;
                out.sunDirection = glm::normalize(l->gameObject().forward());
                out.sunColor = c;
            } else if (out.pointCount < kMaxPointLights) {
                out.pointPosition[out.pointCount] =
                    Vec4(l->gameObject().position(), std::max(l->range, 0.001f));
                out.pointColor[out.pointCount] = Vec4(c, 1);
                ++out.pointCount;
            }
        }
    if (!sun) {
        out.sunDirection = glm::normalize(Vec3(0.35f, -1.0f, 0.55f));
        out.sunColor = Vec3(1.0f, 0.97f, 0.9f);
    }
    Vec3 bg(out.background);
    out.skyAmbient = glm::mix(bg, Vec3(1), 0.45f) * 0.42f;
    out.groundAmbient = Vec3(0.26f, 0.24f, 0.22f);
    if (!rs) return;

    Frustum frustum(out.viewProjection);
    Vec3 camFwd = cam->gameObject().forward();
    // For a perspective projection, element [1][1] is the cotangent of half the vertical field of
    // view, so its inverse is half the view's height at depth 1.
    const float tanHalfFov = 1.0f / std::max(out.projection[1][1], 1e-6f);
    constexpr float kCoarseBelow = 0.04f;  // of the half height: under 20 pixels on a phone
    MeshList& list = rs->meshes;
    // Only the bounds are read for what is out of view; the renderer, its material and its
    // entry only for what is drawn.
    const size_t n = list.items.size();
    uint64_t lastKey = ~uint64_t(0);
    Group* lastGroup = nullptr;
    for (size_t i = 0; i < n; ++i) {
        if (i % MeshList::kBlock == 0) {
            const MeshList::Block& k = list.blocks[i / MeshList::kBlock];
            // A block holding an entry without a known mesh is not skipped on its bounds, so that
            // the warning below is still reached.
            if (k.live == 0 || (k.missing == 0 && frustum.boxOutside(k.lo, k.hi))) {
                out.objects += k.live;
                out.culled += k.live;
                // The loop's own ++i supplies the last step, landing on the first item of the next
                // block.
                i += MeshList::kBlock - 1;
                continue;
            }
        }
        Vec4 b = list.bounds[i];
        if (b.w == MeshList::kEmpty) continue;
        ++out.objects;
        if (b.w != MeshList::kMissing && frustum.outside(Vec3(b), b.w)) {
            ++out.culled;
            continue;
        }
        MeshRenderer* mr = list.items[i];
        if (mr->mesh != list.entries[i].meshName) {  // renamed since it was placed
            // Placing the item again refreshes its bounds and entry, so the culling test has to be
            // repeated with the new sphere.
            list.place(i);
            b = list.bounds[i];
            if (b.w != MeshList::kMissing && frustum.outside(Vec3(b), b.w)) {
                ++out.culled;
                continue;
            }
        }
        if (b.w == MeshList::kMissing) {
            // One warning per mesh name, not per object or frame.
            if (std::find(warnedMeshes_.begin(), warnedMeshes_.end(), mr->mesh) ==
                warnedMeshes_.end()) {
                warnedMeshes_.push_back(mr->mesh);
                e.log().warning("mesh \"" + mr->mesh + "\" is not a built-in primitive; not drawn");
            }
            continue;
        }
        const MeshEntry& en = list.entries[i];
        Vec3 centre(b);
        float radius = b.w;
        // Coarse meshes for what is small on screen: radius against the view's half height.
        float depth = glm::dot(centre - out.cameraPosition, camFwd);
        // With tanHalfFov 0.5 and depth 20 the limit is 0.04 * 20 * 0.5 = 0.4, so a radius of 0.3
        // takes the coarse mesh. The floor on depth keeps the limit positive for centres beside or
        // behind the camera.
        bool coarse =
            hasCoarseMesh(en.mesh) && radius < kCoarseBelow * std::max(depth, 1e-3f) * tanHalfFov;
        int mesh = meshSlot(en.mesh, coarse);
        const Material& mat = mr->drawnMaterial();
        Vec4 color = mat.color.vec() * mr->color.vec();
        int shader = std::clamp(mat.shader, 0, 2);
        // Tested before the texture lookup, so an invisible object does not cause a picture to be
        // loaded.
        if (color.a <= 0.0f) continue;  // fully clear
        bool mirrored = en.mirrored;
        int tex = textureSlot(e, mat.mainTexture.path);
        uint64_t key = batchKey(mesh, shader, mirrored, tex);
        const Picture* pic = tex >= 0 ? textures_[size_t(tex)].get() : nullptr;
        Vec4 params(property(mat, "specular", 0.25f), property(mat, "rim", 0.2f),
                    property(mat, "tilingX", 1), property(mat, "tilingY", 1));
        if (shader == int(ShaderKind::LitTransparent)) {
            see_.push_back({depth, key, pic, InstanceData{en.model, color, params}});
            continue;
        }
        // Runs of objects with the same key skip the hash lookup. The starting value, all bits
        // set, matches no real key, since bits 11-15 are unused.
        if (key != lastKey) {
            auto [it, isNew] = groupByKey_.try_emplace(key, groups_.size());
            if (isNew) {
                Group g;
                g.batch.mesh = mesh;
                g.batch.shader = shader;
                g.batch.mirrored = mirrored;
                g.batch.texture = pic;
                groups_.push_back(std::move(g));
            }
            lastKey = key;
            // Taken after any push_back, which may have moved the groups; groups_ grows nowhere
            // else, so the pointer holds until the next key change.
            lastGroup = &groups_[it->second];
        }
        lastGroup->items.push_back(InstanceData{en.model, color, params});
    }

    for (auto& g : groups_) {
        // Groups from earlier frames stay in the list even when nothing uses them now.
        if (g.items.empty()) continue;
        DrawBatch b = g.batch;
        b.first = out.instances.size();
        b.count = g.items.size();
        out.instances.insert(out.instances.end(), g.items.begin(), g.items.end());
        out.opaque.push_back(b);
    }
    // Lit draws first, then unlit: the shading switch changes once a frame.
    std::stable_sort(out.opaque.begin(), out.opaque.end(),
                     [](const DrawBatch& a, const DrawBatch& b) { return a.shader < b.shader; });

    // See-through objects far to near; neighbours that share a batch key draw together.
    std::stable_sort(see_.begin(), see_.end(),
                     [](const Clear& a, const Clear& b) { return a.depth > b.depth; });
    lastKey = 0;
    for (const Clear& c : see_) {
        // Only neighbours are merged, as joining equal keys further apart would break the
        // far-to-near order. The empty check opens the first batch whatever value lastKey starts
        // with.
        if (out.transparent.empty() || c.key != lastKey) {
            DrawBatch b;
            b.mesh = int(c.key & 0xff);
            b.shader = int(c.key >> 8 & 3);
            b.mirrored = bool(c.key >> 10 & 1);
            b.texture = c.texture;
            b.first = out.instances.size();
            out.transparent.push_back(b);
            lastKey = c.key;
        }
        out.instances.push_back(c.data);
        // Instances are appended in step with the batches, so first and count always describe one
        // unbroken run.
        ++out.transparent.back().count;
    }
}

}  // namespace chomp
