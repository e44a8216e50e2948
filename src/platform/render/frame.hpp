#pragma once
// One frame of the 3D scene as the GPU will draw it, prepared on the CPU: the camera, the
// lights, and the visible mesh renderers grouped into instanced draws. Objects that share a
// mesh, a shader and a texture become one draw whatever their colours and placements.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/math_glm.hpp"
#include "platform/render/draw_list.hpp"

namespace chomp {

constexpr int kMaxPointLights = 8;

// What one object hands the GPU (matches the instance attributes of the scene shader).
struct InstanceData {
    Mat4 model;
    Vec4 color;   // material colour times renderer colour
    Vec4 params;  // x: specular strength, y: rim strength, zw: texture tiling
};
static_assert(sizeof(InstanceData) == 96, "instance layout is shared with the shader");

struct DrawBatch {
    int mesh = 0;                      // slot in the mesh table (meshSlot)
    int shader = 0;                    // ShaderKind
    bool mirrored = false;             // negative scale: faces wind the other way
    const Picture* texture = nullptr;  // nullptr: plain white
    size_t first = 0;                  // into FramePlan::instances
    size_t count = 0;
};

struct FramePlan {
    bool hasCamera = false;
    Mat4 view{1}, projection{1}, viewProjection{1};
    Vec3 cameraPosition{0};
    Vec4 background{0.55f, 0.75f, 0.95f, 1};
    float fogStart = 60, fogEnd = 260;
    Vec3 sunDirection{0, -1, 0};  // the way the light travels
    Vec3 sunColor{1};
    Vec3 skyAmbient{0.4f}, groundAmbient{0.2f};
    int pointCount = 0;
    Vec4 pointPosition[kMaxPointLights];  // xyz, w: range
    Vec4 pointColor[kMaxPointLights];
    std::vector<InstanceData> instances;
    std::vector<DrawBatch> opaque;       // drawn first
    std::vector<DrawBatch> transparent;  // then these, far to near, without depth writes
    int objects = 0;                     // mesh renderers considered
    int culled = 0;                      // of which outside the view
};

class FramePlanner {
public:
    // Fills `out` for a view of the given width / height. Keeps its buffers between frames.
    void plan(Engine& e, float aspect, FramePlan& out);
    // Pictures that textures were read from, kept alive while the planner is.
    const std::vector<PicturePtr>& textures() const { return textures_; }

private:
    struct Group {
        DrawBatch batch;
        std::vector<InstanceData> items;
    };
    struct Clear {
        float depth;
        uint64_t key;
        const Picture* texture;
        InstanceData data;
    };
    int textureSlot(Engine& e, const std::string& path);

    std::unordered_map<std::string, int> textureByPath_;  // -1: missing
    std::vector<PicturePtr> textures_;
    std::unordered_map<uint64_t, size_t> groupByKey_;
    std::vector<Group> groups_;
    std::vector<Clear> see_;
    std::vector<std::string> warnedMeshes_;
};

}  // namespace chomp
