#pragma once
// The ghost's shark in the player's world: a copy of its character's model, every part drawn
// see-through through the ordinary renderers, with its name above it. It has no collider and
// no game component, so it eats nothing, is eaten by nothing and blocks nothing: it only
// shows where the recorded match's shark was at this moment.
#include <string>

#include "game/match_plan.hpp"
#include "platform/core/engine.hpp"

namespace chomp {

class GhostShark {
public:
    static constexpr float kOpacity = 0.45f;
    // Builds the shark (hidden until the first view that has it present).
    GhostShark(Engine& e, int character, const std::string& name);
    void follow(const GhostView& v);
    GameObject* root() const { return root_.get(); }

private:
    ObjectRef root_;
    ObjectRef label_;
};

}  // namespace chomp
