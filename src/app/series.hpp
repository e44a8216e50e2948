#pragma once
// Matches in series (chomp --matches N): plays the game's own flow again and again, pressing
// its buttons with taps through the input, as a player would. At the splash it waits; on
// the menu it presses Start; when a match is over it presses Next after a completed stage
// and Restart after a failed one (after a bomb, with no results screen, Pause and then
// Restart); a house ad in the way is closed first. A shopper, between matches, goes from
// the results to the Main menu, the Shop, buys the first locked character the saved coins
// pay for (paging the carousel to it), goes Back and presses Start.
//
// Each finished match can be written as one JSON line (see MatchRecord). A flow that makes
// no progress for a while (no screen it knows, a button that never shows, a match that
// never ends) stops the series with one line in `problem()`.
//
// Call beforeFrame(dt) before each engine frame and afterFrame() after it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/input/script.hpp"

namespace chomp {

class EatTally;
class MatchManager;
class Player;

struct SeriesOptions {
    long long matches = 1;
    bool shopper = false;
    std::optional<uint64_t> seed;    // the run's --seed, for the report
    std::ostream* report = nullptr;  // one JSON line per match when set
    double secondsBeforeTap = 0.4;   // a player's pause before pressing a button
    double stuckAfter = 60;          // unscaled seconds without progress on a screen
};

// One match as the report gives it.
struct MatchRecord {
    long long match = 0;  // 1, 2, ... in the series
    int stage = 0;        // the saved stage it was played at (0 is "Level 1")
    double length = 0;    // seconds from set-up to its end, on the match clock
    std::string reason;   // "ENDTIME", "DIE", or "NONE" (a bomb ends it without a reason)
    int rank = 0;         // the player's place on the leaderboard at the end, from 1
    bool complete = false;
    int score = 0;
    int maxLevel = 0;
    std::map<std::string, int> ate;  // edible kinds (see game/tally.hpp) and "rival"
    int coins = 0;                   // the saved coin total's gain over the match
    double damage = 0;               // health lost
    std::string death;               // "", "rival", "gunfire", "bomb"
    std::vector<std::pair<std::string, int>> leaderboard;  // names and scores, first first
    double wall = 0;                                       // real seconds the match took
    long rssKB = 0;                                        // resident memory at its end
    std::vector<std::pair<double, int>> scoreOverTime;     // each second of the match
};

void writeMatchLine(std::ostream& out, std::optional<uint64_t> seed, const MatchRecord& m);

// Resident memory of this process in KiB (0 where the system does not tell).
long residentKB();

class MatchSeries {
public:
    // Plays a tap's steps into the engine's input before a frame of dt, finding its target
    // on screen (the program's feedScript).
    using Feed = std::function<void(InputScript&, float dt)>;
    MatchSeries(Engine& e, SeriesOptions o, Feed feed);
    ~MatchSeries();

    void beforeFrame(float dt);
    void afterFrame();

    bool finished() const { return played_ >= o_.matches; }
    const std::string& problem() const { return problem_; }
    long long played() const { return played_; }
    const std::vector<MatchRecord>& records() const { return records_; }

private:
    double now() const;
    void startMatch();
    void observeMatch();
    void endMatch(MatchManager& gm, Player* pc);
    void decide();
    bool press(const std::string& action, std::optional<int> arg = std::nullopt,
               const std::string& component = "");
    bool closeAd();
    void shop();
    int affordableLocked() const;
    void stuck(const std::string& where);

    struct SceneLoads;
    Engine& e_;
    SceneLoads* loads_ = nullptr;
    long seenLoads_ = -1;
    SeriesOptions o_;
    Feed feed_;
    EatTally* tally_ = nullptr;
    std::unique_ptr<InputScript> tap_;
    std::string tapping_;  // what the pending tap presses, for messages
    int failedTaps_ = 0;

    long long played_ = 0;
    std::vector<MatchRecord> records_;  // kept only when there is no report stream
    std::string problem_;
    std::string scene_;
    double sceneSince_ = 0;  // unscaled time the current screen was reached
    double progressAt_ = 0;  // unscaled time of the last step forward
    double nextTapAt_ = 0;
    bool wantShop_ = false;  // this match's results lead to the shop
    bool leftShopEmptyHanded_ = false;
    MatchRecord lastRecord_;

    // The match under way.
    bool inMatch_ = false;
    bool matchDone_ = false;
    MatchRecord cur_;
    int coinsAtStart_ = 0;
    float lastHP_ = 0;
    double startedAt_ = 0;  // game time of its set-up
    double nextSample_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
};

}  // namespace chomp
