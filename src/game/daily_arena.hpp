#pragma once
// The daily arena: one match for everyone each day, so friends race the same rivals.
//
// The city itself stays the shipped one (assets/arena is generated offline from one seed;
// building another city at run time would cost a whole generation and a new scene per day):
// what changes with the day is the match's random source (the rivals, their names and
// places, the crowd, the coins' spin) and the stage.
//
//   day    = whole days from 1970-01-01 to the UTC date
//   seed   = splitmix64(day + 0x636F6D70) with the top bit cleared (any --seed can say it)
//   stage  = 4 + day mod 6: the 90-second stages, 7 to 10 rivals (labels "Level 5".."10")
//
// Its best recording is kept in the data folder as daily-best.replay, beside
// daily-best.json ({"day", "score", "name"}); a later day's first match replaces both.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/wall_clock.hpp"

namespace chomp {

struct DailyArena {
    int64_t day = 0;
    uint64_t seed = 0;
    int32_t stage = 0;

    static DailyArena forDay(int64_t day);
    // The UTC day of a moment of the wall clock.
    static int64_t dayOf(DateTime t);
    static DailyArena on(DateTime t) { return forDay(dayOf(t)); }
    // "2027-01-02"
    static std::string dateText(int64_t day);

    static constexpr const char* kBestReplay = "daily-best.replay";
    static constexpr const char* kBestInfo = "daily-best.json";
};

// The day's best as kept in a data folder, when it is that day's.
struct DailyBest {
    int64_t day = 0;
    int32_t score = 0;
    std::string name;
    std::string replayFile;  // the recording's path
};
std::optional<DailyBest> readDailyBest(const std::string& dataDir, int64_t day);
// Keeps `replayBytes` as the day's best when it beats the one kept (or that one is of
// another day). True when kept; false with `why` when the files could not be written.
bool offerDailyBest(const std::string& dataDir, int64_t day, int32_t score, const std::string& name,
                    const std::string& replayBytes, std::string& why);

}  // namespace chomp
