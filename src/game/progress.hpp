#pragma once
// The player's saved progress: every key the game keeps in the store, once, with its type
// and its default; the game reads and writes its progress only through here.
//
//   key                 type    default            what
//   CoinGame            int     0                  coins in the purse
//   CurrentLevel        int     0                  the stage the next match plays
//   IndexPlayerGame     int     0                  the character chosen
//   UnlockedPlayer<i>   int     1 for 0 and 1,     1 once character i is bought
//                               else 0
//   bestScore           int     0                  the best score of a match
//   yourName            string  "" (the caller's)  the name typed on the menu
//   firstMatchHintDone  int     0                  1 once the first match's hint is learned
//
// Coins are counted in the store itself (an add, never read-add-write) and a purchase reads
// the purse in the same commit that spends it, so a second writer on the same store (the
// command line's prefs) neither loses a coin nor has one spent twice.
#include <cstdint>
#include <string>

#include "platform/store/store.hpp"

namespace chomp {

class Progress {
public:
    static constexpr const char* kCoins = "CoinGame";
    static constexpr const char* kStage = "CurrentLevel";
    static constexpr const char* kChosen = "IndexPlayerGame";
    static constexpr const char* kUnlockedPrefix = "UnlockedPlayer";
    static constexpr const char* kBestScore = "bestScore";
    static constexpr const char* kName = "yourName";
    static constexpr const char* kFirstMatchHintDone = "firstMatchHintDone";

    explicit Progress(Store& s) : s_(s) {}

    int32_t coins() const { return s_.getInt(kCoins, 0); }
    // One coin more; false when it could not be saved (the store keeps it and tries again).
    bool addCoin() { return s_.addInt(kCoins, 1); }

    int32_t stage() const { return s_.getInt(kStage, 0); }
    bool setStage(int32_t stage) { return s_.setInt(kStage, stage); }

    int32_t chosenCharacter() const { return s_.getInt(kChosen, 0); }
    bool chooseCharacter(int32_t index) { return s_.setInt(kChosen, index); }
    static std::string unlockedKey(int index) { return kUnlockedPrefix + std::to_string(index); }
    // The stored flag as it stands (a stray 2 shows no buy button but cannot be chosen).
    int32_t unlockedFlag(int index) const {
        return s_.getInt(unlockedKey(index), index < 2 ? 1 : 0);
    }
    bool characterUnlocked(int index) const { return unlockedFlag(index) == 1; }
    // Buys and chooses character `index` for `price` coins, if the purse holds them at that
    // moment: all three keys in one commit.
    Store::Spend buyCharacter(int index, int32_t price) {
        return s_.spendInt(kCoins, price, {{kChosen, index}, {unlockedKey(index), 1}});
    }

    int32_t bestScore() const { return s_.getInt(kBestScore, 0); }
    // Keeps `score` when it beats the best; true when it did.
    bool offerScore(int32_t score) { return score > bestScore() && s_.setInt(kBestScore, score); }

    std::string playerName(const std::string& def = "") const { return s_.getString(kName, def); }
    bool setPlayerName(const std::string& name) { return s_.setString(kName, name); }

    // The player has steered and eaten once: the first match's hint stays away for good.
    bool firstMatchHintDone() const { return s_.getInt(kFirstMatchHintDone, 0) != 0; }
    bool setFirstMatchHintDone() { return s_.setInt(kFirstMatchHintDone, 1); }

private:
    Store& s_;
};

}  // namespace chomp
