#pragma once
// The player's settings, apart from saved progress: a small JSON file beside the store
// (settings.json in the data folder), {"sound": true}. Read once when made, written at every
// change (a new file renamed over the old, so a crash never leaves half a file). A file that
// cannot be read as settings is moved aside (settings.json.damaged), one warning says so, and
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
    const std::string& file() const { return file_; }

private:
    void save();
    std::string file_;
    Log& log_;
    bool soundOn_ = true;
};

}  // namespace chomp
