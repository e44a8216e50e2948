#pragma once
// The one way the game's engine is put together, for the program, the game's tests (the
// Harness), the benchmarks and the tools: the platform's and the game's components
// registered; the store, log, clock and seed it is given; then its systems in this order
// (the order they step in): input, user interface, physics; the local services; the window,
// when asked for, and sound (a device with a window, silent without); the settings file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/window.hpp"
#include "platform/core/engine.hpp"

namespace chomp {

class Store;

struct EngineParts {
    Log* log = nullptr;
    Store* store = nullptr;
    WallClock* clock = nullptr;  // null: the engine's own, the real one
    std::optional<uint64_t> seed;
    std::string dataDir;  // the services' settings and the settings file are read from here
    std::optional<WindowOptions> window;
};

// The window when one was asked for, else null. With a window asked for and none opened
// (it has said why in the log), null too, and the engine is left without sound or settings:
// the program stops there.
std::unique_ptr<Window> assembleEngine(Engine& e, const EngineParts& parts);

// Registers the platform's and the game's components, once per process.
void registerAllComponents();
// The edge smoothing the window opens with: `choice` when given (and kept in the settings
// file from then on), else the player's last choice, else -1 for the window's default.
int chooseMsaa(const std::string& dataDir, std::optional<int> choice, Log& log);

}  // namespace chomp
