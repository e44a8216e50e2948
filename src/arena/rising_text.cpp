#include "arena/rising_text.hpp"

#include <algorithm>

#include "platform/data/fields.hpp"

namespace chomp {

void RisingText::describe(TypeBuilder<RisingText>& t) {
    t.field("speed", &RisingText::speed)
        .field("fadeStart", &RisingText::fadeStart)
        .field("fadeTime", &RisingText::fadeTime)
        .field("popScale", &RisingText::popScale)
        .field("spread", &RisingText::spread);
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
        if (s != &gameObject() && s->activeSelf() && s->getComponent<RisingText>()) ++showing;
    static constexpr float kFan[] = {0.0f, -1.0f, 1.0f, -0.5f, 0.5f};
    if (auto* r = gameObject().getComponent<RectLayout>())
        r->anchoredPosition.x += spread * kFan[showing % 5];
}

void RisingText::onFrame() {
    float dt = time().deltaTime;
    age_ += dt;
    GameObject& self = gameObject();
    if (auto* r = self.getComponent<RectLayout>()) r->anchoredPosition.y += speed * dt;
    constexpr float kSettle = 0.15f;
    float pop = age_ < kSettle ? popScale + (1.0f - popScale) * (age_ / kSettle) : 1.0f;
    self.setLocalScale(scale_ * pop);
    float k = fadeTime > 0 ? std::clamp((age_ - fadeStart) / fadeTime, 0.0f, 1.0f)
                           : (age_ >= fadeStart ? 1.0f : 0.0f);
    if (auto* t = self.getComponent<Text>()) {
        t->color.a = alpha_ * (1.0f - k);
        t->outlineColor.a = outlineAlpha_ * (1.0f - k);
    }
}

}  // namespace chomp
