#pragma once
// What the program offers the game scene, and what its next matches play when they are not the
// saved stage: the daily arena (one seed and stage for everyone each day) or a race against a
// recorded match (the ghost's seed and stage, with the ghost's shark alongside). A plain match has
// no plan, or an empty one, and plays exactly as before.
//
// The program adds one MatchPlan system to its engine; the menu fills it, the match manager
// reads it at set-up, Menu (and Next) empty it, Restart keeps it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/callback.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/math.hpp"

namespace chomp {

// Where the ghost's shark stands and how its match goes, read once a frame.
struct GhostView {
    bool present = false;  // its shark is in the match (not eaten, not yet out)
    Vec3 position{0};
    Quat rotation = identityQuat();
    Vec3 scale{1};
    int score = 0;
    int level = 0;
    bool matchOver = false;  // its recorded match has ended
};

// A recorded match played alongside the player's: a second, invisible simulation.
class GhostDriver {
public:
    virtual ~GhostDriver() = default;
    // Plays the recording on until `seconds` of unscaled time have passed since its start.
    virtual void advanceTo(double seconds) = 0;
    virtual GhostView view() const = 0;
};

// A recording the menu can race: who made it, with what, and how to start its ghost.
struct GhostEntry {
    std::string name;       // the name the ghost's player had ("Ghost" when none)
    uint64_t seed = 0;      // the match's random source
    int32_t stage = 0;      // the stage it played
    int32_t character = 0;  // the shark it chose
    int32_t score = 0;      // what its match ended with
    Callback<std::unique_ptr<GhostDriver>()> start;  // a fresh ghost for each match
};

class MatchPlan : public EngineSystem {
public:
    enum class Mode { Plain, Daily, Race };
    Mode mode = Mode::Plain;
    uint64_t seed = 0;
    int32_t stage = 0;
    std::optional<GhostEntry> ghost;  // a race's ghost

    bool active() const { return mode != Mode::Plain; }
    void clear() {
        mode = Mode::Plain;
        ghost.reset();
    }
    // Asked before each match of the plan starts: the random source is seeded with `seed`
    // (set by whoever records matches, so the recording starts from the plan's seed too).
    Callback<void(Engine&, uint64_t seed)> seedMatch;
    // What the menu's Race races, when there is something: a shared link opened in this run,
    // else the daily arena's best of the day. Set by the program, which can play recordings.
    Callback<std::optional<GhostEntry>(Engine&)> raceOffer;
    // The results card's Share: sends the match just played as a link. Set only where the
    // program can share (the browser's page).
    Callback<void(Engine&)> share;

    // The day's arena, from the wall clock's UTC date (daily_arena.hpp).
    void planDaily(uint64_t daySeed, int32_t dayStage) {
        clear();
        mode = Mode::Daily;
        seed = daySeed;
        stage = dayStage;
    }
    void planRace(GhostEntry g) {
        mode = Mode::Race;
        seed = g.seed;
        stage = g.stage;
        ghost = std::move(g);
    }

    // Each load of the game scene under a plan starts from the plan's seed (through
    // seedMatch when set), so Restart plays the same daily arena or race again.
    void onSceneLoading(Engine& e, const std::string& name) override {
        if (!active() || name != kGameScene) return;
        if (seedMatch)
            seedMatch(e, seed);
        else
            e.random().seed(seed);
    }
    static constexpr const char* kGameScene = "game";

    static MatchPlan* of(Engine& e) { return e.system<MatchPlan>(); }
};

}  // namespace chomp
