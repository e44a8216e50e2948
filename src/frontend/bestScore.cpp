/*
 * Writes a score and the stored best into labels, and stores the score when it beats that best.
 */
#include "frontend/bestScore.hpp"

#include <string>

#include "platform/data/fields.hpp"
#include "platform/store/store.hpp"

namespace chomp {

void bestScore::describe(TypeBuilder<bestScore>& t) {
    t.field("scoreText", &bestScore::scoreText)
        .field("bestScoreText", &bestScore::bestScoreText)
        .field("score", &bestScore::score);
}

void bestScore::showScore() {
    if (scoreText) scoreText->text = std::to_string(score);
    int32_t stored = store().getInt("bestScore", 0);
    if (bestScoreText) bestScoreText->text = std::to_string(stored);
    // The label is already filled, so a 12 that beats 10 still shows 10 until the next call.
    if (score > stored) store().setInt("bestScore", score);
}

}  // namespace chomp
