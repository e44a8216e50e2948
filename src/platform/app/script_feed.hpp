#pragma once
#include "platform/core/engine.hpp"
#include "platform/input/script.hpp"

namespace chomp {

// Feeds a script's due steps into the engine's input before a frame of dt (after any window
// events); taps find their object by path among the scene's UI, as laid out on screen.
void feedScript(Engine& e, InputScript& script, float dt);

}  // namespace chomp
