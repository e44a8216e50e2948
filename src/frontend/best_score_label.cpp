/*
 * Writes the current and stored best scores into two optional texts and raises the stored one when
 * beaten.
 */
#include "frontend/best_score_label.hpp"

#include <string>

#include "platform/data/fields.hpp"
#include "platform/store/store.hpp"

namespace chomp {

void BestScoreLabel::describe(TypeBuilder<BestScoreLabel>& t) {
    t.field("scoreText", &BestScoreLabel::scoreText)
        .field("bestScoreText", &BestScoreLabel::bestScoreText)
        .field("score", &BestScoreLabel::score);
}

void BestScoreLabel::showScore() {
    if (scoreText) scoreText->text = std::to_string(score);
    int32_t stored = store().getInt("bestScore", 0);
    if (bestScoreText) bestScoreText->text = std::to_string(stored);
    // With 50 stored and a score of 70, the label still reads 50 until the next refresh.
    if (score > stored) store().setInt("bestScore", score);
}

}  // namespace chomp
