#pragma once
// The engine's insides that two parts of the platform need and game code never should: the
// scene loader builds objects before they go live, and the physics back end hands contacts
// to every component of an object. Nothing else includes this header.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
    // Runs f for every component of the object (contact handlers).
    static void forEachComponent(Engine& e, GameObject* obj,
                                 const std::function<void(Component&)>& f) {
        e.forEachComponent(obj, f);
    }
};

}  // namespace chomp
