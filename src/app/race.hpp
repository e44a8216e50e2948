#pragma once
// The program's side of the daily arena, ghost races and shared links (the plan itself is
// game/match_plan.hpp): what the menu's Race races, the seed a plan's match starts from, the
// day's best recording kept, and the results card's Share in the page.
#include <functional>
#include <optional>
#include <string>

#include "app/replay.hpp"
#include "platform/core/engine.hpp"

namespace chomp {

class ReplayRecorder;

struct RaceSetUp {
    std::string assetsDir;
    std::string dataDir;
    ReplayRecorder* recorder = nullptr;  // a plan's seed goes through it: the match records it
    std::optional<Replay> shared;        // a recording this run was given (--ghost, a link)
    bool raceNow = false;                // --ghost: the first match races it
    bool windowed = false;  // Share is for a player: a page with a window, not a headless run
    // The match just played, finished (for Share): nothing when none was recorded.
    std::function<std::optional<Replay>()> lastMatch;
};
void setUpRaces(Engine& e, RaceSetUp s);

// Keeps `r` as the day's best (game/daily_arena.hpp) when it is a match of that day's arena
// and beats the kept one; logs a file that cannot be written.
void keepDailyBest(const std::string& dataDir, const Replay& r, Log& log);

}  // namespace chomp
