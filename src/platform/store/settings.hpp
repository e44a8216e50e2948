#pragma once
// The player's settings, apart from saved progress: a small JSON file beside the store
// (settings.json in the data folder), {"sound": true, "msaa": "4x"}. Read once when made, written
// at every change (a new file renamed over the old, so a crash never leaves half a file). A file
// that cannot be read as settings is moved aside (settings.json.damaged), one warning says so, and
// the defaults apply.
#include <string>

#include "platform/core/engine.hpp"

namespace chomp {

class Settings : public EngineSystem {
public:
    // An empty path keeps the settings in memory only. `log` must outlive the settings.
    Settings(std::string file, Log& log);

    bool soundOn() const { return soundOn_; }
    void setSoundOn(bool on);
    // How smooth edges are drawn: 0 (off), 2 or 4 samples; -1 until the player chose, for the
    // window's default. Read when the window opens.
    int msaa() const { return msaa_; }
    void setMsaa(int samples);
    const std::string& file() const { return file_; }

private:
    void save();
    std::string file_;
    Log& log_;
    bool soundOn_ = true;
    int msaa_ = -1;
};

// "off", "2x", "4x" to 0, 2, 4; -1 for anything else.
int parseMsaaLevel(const std::string& level);

}  // namespace chomp
