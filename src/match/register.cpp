/*
 * Adds the match's four component types to the registry the caller passes in, and keeps no state
 * itself.
 */
#include "game/register.hpp"

#include "match/first_match_hint.hpp"
#include "match/leaderboard_row.hpp"
#include "match/match_manager.hpp"
#include "match/results_board.hpp"

namespace chomp {

void registerMatchComponents(ComponentRegistry& r) {
    r.add<MatchManager>();
    r.add<LeaderboardRow>();
    r.add<ResultsBoard>();
    r.add<FirstMatchHint>();
}

}  // namespace chomp
