#pragma once
#include "platform/core/engine.hpp"
#include "platform/data/json.hpp"

namespace chomp {

// The state of the running scene as JSON: its name, the game time, and every object (path,
// name, tag, own and hierarchy active flags, world position, Euler angles, scale) with every
// component and every described field; references as object paths.
Json dumpScene(Engine& e);
Json dumpObject(const GameObject& o);

// The text of a dump, indented by one space. Strings (keys and values) can hold any bytes the
// store was given: what is not UTF-8 is written as \xNN (a backslash, x, two hex digits), so
// no stored byte stops the dump.
std::string dumpText(const Json& j);

}  // namespace chomp
