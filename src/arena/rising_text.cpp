/*
 * Runs a pop-up text's life: being switched on records its starting scale and opacity and shifts
 * it sideways, then each frame raises, scales and fades it from those recorded values. Its first
 * frame also looks among its siblings for a recent "+N" to absorb. Siblings read and write each
 * other's private state for this, so pop-ups that should merge must share a parent.
 */
#include "arena/rising_text.hpp"

#include <algorithm>
#include <string>

#include "platform/data/fields.hpp"

namespace chomp {

void RisingText::describe(TypeBuilder<RisingText>& t) {
    t.field("speed", &RisingText::speed)
        .field("fadeStart", &RisingText::fadeStart)
        .field("fadeTime", &RisingText::fadeTime)
        .field("popScale", &RisingText::popScale)
        .field("spread", &RisingText::spread)
        .field("mergeWindow", &RisingText::mergeWindow);
}

namespace {

// The amount of a "+N" text; false for anything else.
bool amountOf(const std::string& text, long long& out) {
    // At most 11 digits after the sign, which cannot overflow v. "+" alone and "+12a" are refused,
    // and `out` is then left untouched.
    if (text.size() < 2 || text[0] != '+' || text.size() > 12) return false;
    long long v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    out = v;
    return true;
}

}  // namespace

void RisingText::mergeIntoThis() {
    GameObject* parent = gameObject().parent();
    auto* mine = gameObject().getComponent<Text>();
    long long total = 0;
    if (!parent || !mine || mergeWindow <= 0 || !amountOf(mine->text, total)) return;
    RisingText* youngest = nullptr;
    for (auto* s : parent->children()) {
        auto* other =
            s == &gameObject() || !s->activeSelf() ? nullptr : s->getComponent<RisingText>();
        // Only a sibling past its own first-frame check can be absorbed, so it already holds what
        // it took over. With +5, +3 and +2 in turn, the second becomes +8 and the third +10; the
        // first, marked merged, is not counted twice.
        if (!other || other->merged_ || !other->checked_ || other->age_ >= mergeWindow) continue;
        if (!youngest || other->age_ < youngest->age_) youngest = other;
    }
    if (!youngest) return;
    auto* theirs = youngest->gameObject().getComponent<Text>();
    long long amount = 0;
    if (!theirs || !amountOf(theirs->text, amount)) return;
    // The cap keeps the result at nine digits, short enough for amountOf to read at the next
    // merge.
    total = std::min(total + amount, 999999999LL);
    mine->text = "+" + std::to_string(total);
    // From here the other's onFrame leaves its opacity alone; otherwise its fade would make it
    // visible again.
    youngest->merged_ = true;
    theirs->color.a = 0;
    theirs->outlineColor.a = 0;
    // This one takes the other's place, so a burst does not fan out.
    auto* mineAt = gameObject().getComponent<RectLayout>();
    auto* theirsAt = youngest->gameObject().getComponent<RectLayout>();
    if (mineAt && theirsAt) mineAt->anchoredPosition = theirsAt->anchoredPosition;
}

void RisingText::onSwitchOn() {
    // Each copy starts its own rise when it is shown; the hidden template never steps.
    if (started_) return;
    started_ = true;
    age_ = 0;
    scale_ = gameObject().localScale();
    if (auto* t = gameObject().getComponent<Text>()) {
        alpha_ = t->color.a;
        outlineAlpha_ = t->outlineColor.a;
    }
    // Quick eats start their pop-ups at one spot: fan them out sideways so each stays
    // readable, by how many are already showing beside this one.
    GameObject* parent = gameObject().parent();
    if (!parent || spread == 0) return;
    int showing = 0;
    for (auto* s : parent->children())
        if (auto* o =
                s == &gameObject() || !s->activeSelf() ? nullptr : s->getComponent<RisingText>();
            o && !o->merged_)
            ++showing;
    // With spread 110 and two others showing, this one moves by +110; with five showing the
    // pattern starts again at 0.
    static constexpr float kFan[] = {0.0f, -1.0f, 1.0f, -0.5f, 0.5f};
    if (auto* r = gameObject().getComponent<RectLayout>())
        r->anchoredPosition.x += spread * kFan[showing % 5];
}

void RisingText::onFrame() {
    if (!checked_) {
        checked_ = true;
        mergeIntoThis();
    }
    float dt = time().deltaTime;
    age_ += dt;
    GameObject& self = gameObject();
    if (auto* r = self.getComponent<RectLayout>()) r->anchoredPosition.y += speed * dt;
    constexpr float kSettle = 0.15f;
    // Shrinks evenly to normal size: with popScale 1.4, half way through kSettle the factor is
    // 1.2.
    float pop = age_ < kSettle ? popScale + (1.0f - popScale) * (age_ / kSettle) : 1.0f;
    self.setLocalScale(scale_ * pop);
    // With fadeStart 0.9 and fadeTime 1, age 1.4 gives k = 0.5, half the recorded opacity. A
    // fadeTime of 0 would divide by zero, so the text vanishes at fadeStart instead.
    float k = fadeTime > 0 ? std::clamp((age_ - fadeStart) / fadeTime, 0.0f, 1.0f)
                           : (age_ >= fadeStart ? 1.0f : 0.0f);
    if (auto* t = self.getComponent<Text>(); t && !merged_) {
        t->color.a = alpha_ * (1.0f - k);
        t->outlineColor.a = outlineAlpha_ * (1.0f - k);
    }
}

}  // namespace chomp
