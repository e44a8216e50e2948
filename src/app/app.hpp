#pragma once
// The program `chomp`: command line, store, log, engine, window or headless loop.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"

namespace chomp {

struct AppOptions {
    bool help = false;
    bool headless = false;
    bool autopilot = false;
    bool careless = false;
    bool fullscreen = false;
    std::optional<std::string> scene;
    std::optional<long long> frames;
    std::optional<double> seconds;
    float frameTime = 1.0f / 60;
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::string assetsDir;
    std::string dumpFile;
    std::string screenshot;
    std::string inputFile;
    std::optional<long long> matches;  // matches in series (see app/series.hpp)
    std::string reportFile;
    bool shopper = false;
    std::string storeJournal;
    int width = 540;
    int height = 960;
    bool stats = false;       // print frame-time percentiles at exit
    std::optional<int> msaa;  // the player's new choice of samples, kept in the data folder
    std::string recordFile;   // the run's last match, as a replay
    std::string replayFile;   // a replay to play instead of the game
    bool anyBuild = false;    // with --replay: play a replay another build recorded
};

// Throws a one-line error for unknown flags and bad values (the program exits with 2).
AppOptions parseCommandLine(const std::vector<std::string>& args);
std::string firstScene(const Engine& e);
int runGame(const AppOptions& o, const std::string& argv0);
int runApp(int argc, char** argv);

}  // namespace chomp
