#pragma once
#include <optional>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/input/script.hpp"

namespace chomp {

// Feeds a script's steps due by `now` (the run's unscaled seconds the coming frame reaches)
// into the engine's input, after any window events; taps find their object by path among the
// scene's UI, as laid out on screen.
void feedScript(Engine& e, InputScript& script, double now);

// Where a tap aimed at the UI object at `path` lands: its centre in screen pixels (origin
// bottom left); nullopt when it is missing, switched off or off the screen.
std::optional<Vec2> locateUiObject(Engine& e, const std::string& path);

}  // namespace chomp
