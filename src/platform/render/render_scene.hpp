#pragma once
// What the renderer needs to find quickly each frame: the switched-on mesh renderers, lights
// and cameras of one engine, and that engine's shared materials. Components list themselves
// here when switched on, so a frame never walks the whole scene.
//
// Kept outside the engine (keyed by engine) so that the core stays free of rendering, and
// so that components can unlist themselves in their destructors even while the engine is
// being torn down.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/render.hpp"

namespace chomp {

// Components in the order they were switched on. Leaving one leaves a hole (nullptr), so a
// scene of thousands unloads in linear time; holes are squeezed out once they are many.
template <class T>
struct RenderList {
    std::vector<T*> items;
    size_t holes = 0;
    // What a list keeps beside its items follows them when holes are squeezed out.
    void added(T*) {}
    void removed(size_t /*slot*/) {}
    void moveSlot(size_t /*from*/, size_t /*to*/) {}
    void resize(size_t n) { items.resize(n); }
};

// What the frame planner reads of one listed mesh renderer, kept beside it so that a frame
// looks at the renderer itself only when it is in view: its world matrix as of the object's
// last move, the mesh its name resolved to, and its bounding sphere.
struct MeshEntry {
    Mat4 model{1};
    std::string meshName;  // `mesh` when it was last resolved
    int mesh = -1;         // built-in primitive, -1: none
    float meshRadius = 0;  // of that primitive's bounding sphere
    bool mirrored = false;
};

// The switched-on mesh renderers with their entries. Once a planner reads the list, the
// renderers' objects are watched for moves: a frame works anew only the entries of objects
// that moved or renderers that were listed since the last one.
struct MeshList : RenderList<MeshRenderer> {
    // Per slot: centre and radius in the world; a radius of kEmpty for a hole, kMissing for a
    // renderer whose mesh is no built-in primitive (not drawn, its name looked at each frame).
    static constexpr float kEmpty = -2, kMissing = -1;
    std::vector<Vec4> bounds;
    std::vector<MeshEntry> entries;
    // Runs of kBlock slots with the box round their spheres: renderers are listed as they
    // are made, so a run mostly lies in one part of the scene, and a run out of view is
    // passed over at once.
    static constexpr size_t kBlock = 64;
    struct Block {
        Vec3 lo{0}, hi{0};
        int live = 0;     // slots that are not holes
        int missing = 0;  // of which kMissing
        bool dirty = false;
    };
    std::vector<Block> blocks;
    std::vector<uint32_t> dirtyBlocks;
    std::vector<uint32_t> fresh;  // slots listed since the last refresh
    bool refreshAll = false;      // every slot: the list was squeezed
    bool watching = false;        // objects' moves are being heard
    size_t sweep = 0;             // the next slot whose mesh name is looked at out of turn
    std::vector<ObjectRef> movedScratch;

    void added(MeshRenderer* r);
    void removed(size_t slot) {
        bounds[slot].w = kEmpty;
        touch(slot);
    }
    void touch(size_t slot) {
        size_t b = slot / kBlock;
        if (b >= blocks.size()) blocks.resize(b + 1);
        if (!blocks[b].dirty) {
            blocks[b].dirty = true;
            dirtyBlocks.push_back(uint32_t(b));
        }
    }
    void moveSlot(size_t from, size_t to) {
        bounds[to] = bounds[from];
        entries[to] = std::move(entries[from]);
    }
    void resize(size_t n) {
        items.resize(n);
        bounds.resize(n);
        entries.resize(n);
        refreshAll = true;
    }
    // Brings every entry up to date: objects that moved, renderers listed since.
    void refresh(Engine& e);
    // Works out one slot's entry from its renderer and object.
    void place(size_t slot);
    // The boxes of the runs whose slots changed.
    void boxBlocks();
};

struct RenderScene {
    MeshList meshes;
    RenderList<Light> lights;
    RenderList<Camera> cameras;
    std::unordered_map<std::string, MaterialPtr> materials;  // by resource path
    MaterialPtr defaultMaterial;
    int members = 0;  // render components alive that were ever listed; at 0 the entry goes
};

// nullptr when nothing of that engine was ever listed.
RenderScene* findRenderScene(const Engine& e);
RenderScene& renderSceneOf(Engine& e);

// The camera a frame is seen through: the one on the object tagged "MainCamera", else the
// first switched-on camera; nullptr when there is none.
Camera* mainCamera(Engine& e);

}  // namespace chomp
