#pragma once

namespace chomp {

// Why a match ended. Stored as its integer value.
enum class MatchEnd : int {
    NONE = 0,     // not over yet
    DIE = 1,      // the player was eaten or killed
    ENDTIME = 2,  // the match clock ran out
};

}  // namespace chomp
