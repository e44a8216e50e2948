#include "frontend/best_score_label.hpp"

#include <string>

#include "platform/data/fields.hpp"
#include "platform/store/store.hpp"

namespace chomp {

void BestScoreLabel::describe(TypeBuilder<BestScoreLabel>& t) {
    t.field("scoreText", &BestScoreLabel::scoreText)
        .field("bestScoreText", &BestScoreLabel::bestScoreText)
        .field("newBestMark", &BestScoreLabel::newBestMark)
        .field("score", &BestScoreLabel::score);
}

void BestScoreLabel::raiseScore(int32_t to) {
    if (to <= score) return;
    score = to;
    if (scoreText) scoreText->text = std::to_string(score);
    if (score <= store().getInt("bestScore", 0)) return;
    store().setInt("bestScore", score);
    if (GameObject* mark = newBestMark.get()) mark->setActive(true);
}

void BestScoreLabel::showScore() {
    if (scoreText) scoreText->text = std::to_string(score);
    int32_t stored = store().getInt("bestScore", 0);
    if (bestScoreText) bestScoreText->text = std::to_string(stored);
    if (score <= stored) return;
    store().setInt("bestScore", score);
    if (GameObject* mark = newBestMark.get()) mark->setActive(true);
}

}  // namespace chomp
