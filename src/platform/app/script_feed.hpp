#pragma once
#include <optional>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/input/script.hpp"

namespace chomp {

// Feeds a script's due steps into the engine's input before a frame of dt (after any window
// events); taps find their object by path among the scene's UI, as laid out on screen.
void feedScript(Engine& e, InputScript& script, float dt);

// Where a tap aimed at the UI object at `path` lands: its centre in screen pixels (origin
// bottom left); nullopt when it is missing, switched off or off the screen.
std::optional<Vec2> locateUiObject(Engine& e, const std::string& path);

}  // namespace chomp
