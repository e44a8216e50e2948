/*
 * Watches for the player's first steering and first points, then saves that the hint is done and
 * fades the card out. onSetUp switches the card off at once if the store already says so;
 * otherwise it notes where the player stands, and onFrame measures from there.
 */
#include "match/first_match_hint.hpp"

#include <functional>

#include "game/progress.hpp"
#include "platform/data/fields.hpp"
#include "platform/ui/ui.hpp"
#include "player/player.hpp"

namespace chomp {

void FirstMatchHint::describe(TypeBuilder<FirstMatchHint>& t) {
    t.field("steerDistance", &FirstMatchHint::steerDistance)
        .field("fadeSeconds", &FirstMatchHint::fadeSeconds);
}

void FirstMatchHint::onSetUp() {
    if (Progress(store()).firstMatchHintDone()) {
        gameObject().setActive(false);
        return;
    }
    player_ = engine().findWithTag("Player");
    if (GameObject* p = player_.get()) start_ = p->position();
}

// The card and everything on it fade together.
void FirstMatchHint::setAlpha(float a) {
    std::function<void(GameObject&)> apply = [&](GameObject& o) {
        if (auto* img = o.getComponent<Image>()) img->color.a = a * 0.7f;
        if (auto* text = o.getComponent<Text>()) {
            text->color.a = a;
            text->outlineColor.a = a * 0.6f;
        }
        for (GameObject* c : o.children()) apply(*c);
    };
    apply(gameObject());
}

void FirstMatchHint::onFrame() {
    // fade_ starts at -1, so zero or more means the fade is running. It counts unscaled time, so
    // timeScale 0 does not hold it.
    if (fade_ >= 0) {
        fade_ -= time().unscaledDeltaTime;
        setAlpha(std::max(0.0f, fade_ / fadeSeconds));
        if (fade_ <= 0) gameObject().setActive(false);
        return;
    }
    GameObject* p = player_.get();
    auto* player = p ? p->getComponent<Player>() : nullptr;
    if (!player) return;
    Vec3 d = p->position() - start_;
    // Ground distance squared, height left out: with 3, a move of 2 by 2.5 gives 10.25, past 9.
    // The flag stays set if the player turns back.
    if (d.x * d.x + d.z * d.z > steerDistance * steerDistance) steered_ = true;
    if (steered_ && player->score > 0) {
        Progress(store()).setFirstMatchHintDone();
        fade_ = fadeSeconds;
    }
}

}  // namespace chomp
