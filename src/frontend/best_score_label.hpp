#pragma once
#include <cstdint>

#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

// A small score display: the current score and the stored best. Refreshing it is the one
// place where a new best score is stored.
class BestScoreLabel : public Component {
    CHOMP_COMPONENT(BestScoreLabel, "bestScore")
public:
    ComponentRef<Text> scoreText;      // may be empty
    ComponentRef<Text> bestScoreText;  // may be empty
    int32_t score = 0;                 // written by code: the score to show and compare

    static void describe(TypeBuilder<BestScoreLabel>& t);

    // Shows the score and the best as stored before this refresh, then stores the score
    // when it is strictly greater.
    void showScore();
};

}  // namespace chomp
