#pragma once
// The pieces every program built on the platform assembles its engine from: the platform's
// own components, the systems that run without a window, and where the assets are. The
// program (src/app) adds the game's components, a store and a window on top.
#include <string>

#include "platform/core/engine.hpp"

namespace chomp {

// Physics shapes and bodies, meshes, cameras, lights, animators, the user interface, audio,
// the house ad screens.
void registerPlatformComponents(ComponentRegistry& r);
// Input, user interface and physics; audio is added separately (silent or a device).
void addHeadlessSystems(Engine& e);

// The assets folder next to the program (build tree or installed prefix), else the source
// tree the program was built from. Empty when none is found.
std::string findAssetsDir(const std::string& argv0);

}  // namespace chomp
