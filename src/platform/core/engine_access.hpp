#pragma once
// The engine's insides that two parts of the platform need and game code never should: the
// scene loader builds objects before they go live, and the physics back end hands contacts
// to every component of an object. Nothing else includes this header.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"

namespace chomp {

class EngineAccess {
public:
    // The object in that slot if its generation still matches, else nullptr.
    static GameObject* resolve(const Engine& e, uint32_t index, uint32_t gen) {
        return e.resolve(index, gen);
    }
    // An object built but not yet handed to the scene.
    static GameObject* newObject(Engine& e, const std::string& name, GameObject* parent) {
        return e.newObject(name, parent);
    }
    // Creation and switch-on for a freshly built hierarchy.
    static void goLive(Engine& e, GameObject* root) { e.goLive(root); }
    // Destroys at once, with no end-of-step deferral (for a hierarchy that never went live).
    static void destroyNow(Engine& e, GameObject* o) { e.destroyNow(o); }
    // Copies the objects of a hierarchy; the fields are copied by the caller through `map`.
    static GameObject* copyHierarchy(Engine& e, GameObject* src, GameObject* parent,
                                     RemapTable& map) {
        return e.copyHierarchy(src, parent, map);
    }
    // Enters a component created by the loader into the engine's step lists.
    static void enlist(Engine& e, Component* c) { e.enlist(c); }
    // Whether the template at this resource path is being loaded (a file may name itself).
    static bool isLoadingTemplate(const Engine& e, const std::string& path) {
        for (auto& p : e.templatesLoading_)
            if (p == path) return true;
        return false;
    }
    // Parts of the platform that keep something worked out from objects' world transforms
    // (the physics back end's shapes, the engine's index of places, the frame planner's
    // bounds) and want to hear only of the objects that moved, rather than look at every
    // object again.
    enum MoveWatcher : uint8_t { kWatchPhysics = 1, kWatchPlaces = 2, kWatchRender = 4 };
    // From now on (or no longer), a change of the object's world transform (its own, an
    // ancestor's, a new parent) puts it on the watcher's list of moved objects.
    static void watchMoves(GameObject& o, MoveWatcher w, bool on) {
        if (on)
            o.moveWatch_ |= w;
        else
            o.moveWatch_ &= uint8_t(~w);
    }
    static bool watchesMoves(const GameObject& o, MoveWatcher w) { return o.moveWatch_ & w; }
    // The watched objects that moved since the watcher last took its list, each once, in
    // the order they first moved; destroyed ones resolve to nullptr.
    static std::vector<ObjectRef> takeMoved(Engine& e, MoveWatcher w) {
        std::vector<ObjectRef> out;
        takeMoved(e, w, out);
        return out;
    }
    // The same into `out` (emptied first), whose storage the engine keeps for the next list.
    static void takeMoved(Engine& e, MoveWatcher w, std::vector<ObjectRef>& out) {
        out.clear();
        out.swap(movedList(e, w));
        for (const ObjectRef& r : out)
            if (GameObject* o = r.get()) o->moveQueued_ &= uint8_t(~w);
    }
    // How many moves wait on the watcher's list.
    static size_t movesWaiting(Engine& e, MoveWatcher w) { return movedList(e, w).size(); }
    // The object's slot: unique among live objects and small, for tables kept beside them.
    static uint32_t slotOf(const GameObject& o) { return o.index_; }
    // Runs f for every component of the object (contact handlers).
    static void forEachComponent(Engine& e, GameObject* obj, FunctionRef<void(Component&)> f) {
        e.forEachComponent(obj, f);
    }

private:
    static std::vector<ObjectRef>& movedList(Engine& e, MoveWatcher w) {
        return e.moved_[w == kWatchPhysics ? 0 : w == kWatchPlaces ? 1 : 2];
    }
};

}  // namespace chomp
