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
};

struct RenderScene {
    RenderList<MeshRenderer> meshes;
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
