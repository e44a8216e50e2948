#pragma once
// A race's ghost: its recorded match played again in a second engine of its own, headless,
// silent and invisible, stepped in lockstep with the player's match (game/match_plan.hpp).
//
// What two engines in one process share, and how the ghost keeps to itself: the component
// registry is filled once and only read; the random source, the clock (a driven one), the
// log and physics are the engine's own; its store is an in-memory one holding the values the
// recording saved (the player's store is never opened, so never written); the advertising
// controller and the gunshot sound are found per engine (a ghost's match ends without showing
// the player an advert); the picture caches hold decoded files only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/match_plan.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/wall_clock.hpp"
#include "platform/store/store.hpp"

namespace chomp {

struct GhostSetup {
    std::string assetsDir;
    std::string dataDir;  // read for the settings file only
    uint64_t seed = 0;
    DateTime start{};  // the recorded match's wall clock at its start
    // The store's values the match read, as they were.
    std::vector<std::pair<std::string, int32_t>> ints;
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::string> flags;  // run-wide switches the recording had ("autopilot")
    // Feeds the next recorded frame's inputs into the engine and gives its frame time, or
    // nothing once the recording has ended.
    std::function<std::optional<float>(Engine&)> nextFrame;
};

class GhostRun : public GhostDriver {
public:
    explicit GhostRun(GhostSetup s);
    ~GhostRun() override;
    void advanceTo(double seconds) override;
    GhostView view() const override;

    Engine& engine() { return engine_; }
    Store& store() { return *store_; }
    // Unscaled seconds played so far, and whether the recording has ended.
    double played() const { return played_; }
    bool ended() const { return ended_; }

private:
    GhostSetup setup_;
    Log log_;
    std::unique_ptr<Store> store_;
    DrivenClock clock_;
    Engine engine_;
    double played_ = 0;
    bool ended_ = false;
};

}  // namespace chomp
