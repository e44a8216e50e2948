#pragma once
// What the program offers the results card beyond the match's own buttons: playing the
// match just finished again. The program adds it where it records matches and can play
// them back in its window; without it the card shows no Replay.
#include <functional>

#include "platform/core/engine.hpp"

namespace chomp {

class ReplayOffer : public EngineSystem {
public:
    explicit ReplayOffer(std::function<void()> play) : play(std::move(play)) {}
    // Plays the match just finished, from its start, once the frame is over.
    std::function<void()> play;
};

}  // namespace chomp
