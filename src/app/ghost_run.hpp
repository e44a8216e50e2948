#pragma once
// A race's ghost: its recorded match played again in a second engine of its own, headless,
// silent and invisible, stepped in lockstep with the player's match (game/match_plan.hpp).
//
// What two engines in one process share, and how the ghost keeps to itself: the component
// registry is filled once and only read; the random source, the clocks (a driven wall clock),
// the log, input and physics are the engine's own; its store is an in-memory one holding the
// values the recording saved (the player's store is never opened, so never written); the
// advertising controller and the gunshot sound are found per engine (a ghost's match ends
// without showing the player an advert); the picture caches hold decoded files only.
#include <memory>
#include <string>

#include "app/replay.hpp"
#include "game/match_plan.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/wall_clock.hpp"
#include "platform/store/store.hpp"

namespace chomp {

class ReplayPlayer;

class GhostRun : public GhostDriver {
public:
    // `dataDir` is read for the settings file only.
    GhostRun(Replay r, const std::string& assetsDir, const std::string& dataDir);
    ~GhostRun() override;
    void advanceTo(double seconds) override;
    GhostView view() const override;

    Engine& engine() { return engine_; }
    Store& store() { return *store_; }
    // Unscaled seconds played so far, and whether the recording has ended.
    double played() const { return played_; }
    bool ended() const;

private:
    Log log_;
    std::unique_ptr<Store> store_;
    DrivenClock clock_;
    Engine engine_;
    std::unique_ptr<ReplayPlayer> player_;
    double played_ = 0;
};

// What the menu and a race need of a recording: whose it is, its seed, stage, shark and
// score, and a fresh ghost for each match.
GhostEntry ghostEntryOf(const Replay& r, const std::string& assetsDir, const std::string& dataDir);

}  // namespace chomp
