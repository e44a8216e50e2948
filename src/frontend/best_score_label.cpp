#include "frontend/best_score_label.hpp"

#include <string>

#include "game/progress.hpp"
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
    if (!Progress(store()).offerScore(score)) return;
    if (GameObject* mark = newBestMark.get()) mark->setActive(true);
}

void BestScoreLabel::showScore() {
    if (scoreText) scoreText->text = std::to_string(score);
    Progress progress(store());
    int32_t stored = progress.bestScore();
    if (bestScoreText) bestScoreText->text = std::to_string(stored);
    if (score <= stored || !progress.offerScore(score)) return;
    if (GameObject* mark = newBestMark.get()) mark->setActive(true);
}

}  // namespace chomp
