#pragma once
// The player's graphics choice, kept beside the store in a small JSON file of its own
// (graphics.json in the data folder): {"msaa": "off" | "2x" | "4x"}, how smooth edges are
// drawn. A missing file or key means the default; anything else gets one warning, and the
// default applies (the file is left for the player to mend).
#include <string>

namespace chomp {

class Log;

// Samples: 0, 2 or 4; -1 for the default.
int readMsaaSetting(const std::string& file, Log& log);
// Writes the choice (0, 2 or 4), a new file renamed over the old; false and one log line when
// it cannot.
bool writeMsaaSetting(const std::string& file, int samples, Log& log);
// "off", "2x", "4x" to 0, 2, 4; -1 for anything else.
int parseMsaaLevel(const std::string& level);

}  // namespace chomp
