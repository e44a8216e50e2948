#pragma once
#include "platform/core/engine.hpp"
#include "platform/data/json.hpp"

namespace chomp {

// The state of the running scene as JSON: its name, the game time, and every object (path,
// name, tag, own and hierarchy active flags, world position, Euler angles, scale) with every
// component and every described field; references as object paths.
Json dumpScene(Engine& e);
Json dumpObject(const GameObject& o);

}  // namespace chomp
