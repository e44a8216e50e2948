#include "frontend/best_score_label.hpp"
#include "game/progress.hpp"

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
    Progress progress(store());
    if (bestScoreText) bestScoreText->text = std::to_string(progress.bestScore());
    progress.offerScore(score);
}

}  // namespace chomp
