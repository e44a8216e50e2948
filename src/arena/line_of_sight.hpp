#pragma once
// What stands between the camera and the shark, as the player sees it: every edible object
// whose drawn shape crosses a sight line from the camera to the shark's body, or holds the
// camera itself (or comes within a unit of it). Drawn shapes, not collision shapes: an object's
// solid shape starts at its level's reach, so a tall building's may begin above the camera while
// its walls hide the shark.
#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.hpp"

namespace chomp {

class MeshRenderer;

class LineOfSight {
public:
    // The active objects tagged "obj" that `counts` takes, and the children of `scenery`,
    // that hide `target` from `eye` or stand round it, in no particular order. Edible objects
    // stand still until they are eaten, so the list of those to look at, with their places,
    // is taken once every kListFor calls.
    void find(Engine& e, Vec3 eye, const GameObject& target,
              const std::function<bool(const GameObject&)>& counts,
              const std::vector<ObjectRef>& scenery, std::vector<GameObject*>& out);

    // The points of a creature's body the camera should see: its middle, its top and its
    // two sides as seen from `eye`.
    static std::array<Vec3, 4> bodyPoints(Vec3 eye, const GameObject& creature);

    static constexpr int kListFor = 50;  // a second of physics steps

private:
    struct Spot {
        ObjectRef obj;
        Vec2 ground;  // where it stood when listed
    };
    std::vector<Spot> spots_;
    int listAge_ = kListFor;
    struct Bound {
        ObjectRef ref;
        Vec3 origin{0};  // where the object stood when its sphere was taken
        Vec3 centre{0};
        float radius = 0;
    };
    const Bound& boundOf(GameObject& o);
    bool hides(GameObject& o, Vec3 eye, const std::array<Vec3, 4>& points);
    std::unordered_map<const GameObject*, Bound> bounds_;
    std::vector<MeshRenderer*> meshes_;
};

}  // namespace chomp
