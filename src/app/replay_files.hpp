#pragma once
// The replays the game keeps in its data folder: replays/match-<UTC start>.chrp for each of
// the last ten matches, and replays/best.chrp for the best score. Files are written whole or
// not at all; one that cannot be written is logged and the game goes on.
#include <string>

#include "app/replay.hpp"
#include "platform/core/log.hpp"

namespace chomp {

constexpr int kKeptReplays = 10;

// Keeps the replay of a match just played; returns the file it went to (empty when it could
// not be written). The log names it.
std::string keepMatchReplay(const std::string& dataDir, const Replay& r, Log& log);

}  // namespace chomp
