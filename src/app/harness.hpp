#pragma once
// The game's engine as the program assembles it (assemble.hpp), headless with silent sound
// unless given a window, on a store of its own (a fresh temporary data folder unless given
// one), a log and a driven wall clock: what the game's tests, benchmarks and tools run on.
#include <memory>
#include <optional>
#include <string>

#include "platform/app/window.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/wall_clock.hpp"
#include "platform/input/input.hpp"
#include "platform/store/store.hpp"

namespace chomp {

struct HarnessOptions {
    std::string assetsDir;  // empty: the source tree's assets
    std::string dataDir;    // empty: a fresh temporary folder, removed afterwards
    std::optional<uint64_t> seed = 1;
    bool echoLog = false;
    std::optional<WindowOptions> window;  // a window (and real sound), as the program opens
};

class Harness {
public:
    explicit Harness(HarnessOptions o = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Log log;
    DrivenClock clock;
    std::unique_ptr<Store> storePtr;
    Engine engine;
    InputSystem* input = nullptr;
    std::unique_ptr<Window> window;  // when asked for and opened

    Store& store() { return *storePtr; }
    const std::string& dataDir() const { return dataDir_; }
    // Steps n frames of dt unscaled seconds; the wall clock advances by dt each frame.
    void frames(int n, float dt = 1.0f / 60);
    // Steps frames until `seconds` of unscaled time have passed.
    void run(double seconds, float dt = 1.0f / 60);
    void loadScene(const std::string& name) { engine.loadSceneNow(name); }
    void loadJson(const std::string& text, const std::string& label = "fixture.json");

private:
    std::string dataDir_;
    bool ownDataDir_ = false;
};

}  // namespace chomp
