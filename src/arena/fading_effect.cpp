/*
 * Plays an effect from one clock: creation records the starting scale and each renderer's alpha,
 * and every frame works out scale and alpha afresh from those records and the age. Rise and spin
 * instead add a small step to the current placement.
 */
#include "arena/fading_effect.hpp"

#include <algorithm>

#include "platform/data/fields.hpp"

namespace chomp {

void FadingEffect::describe(TypeBuilder<FadingEffect>& t) {
    t.field("lifetime", &FadingEffect::lifetime)
        .field("growTo", &FadingEffect::growTo)
        .field("rise", &FadingEffect::rise)
        .field("spin", &FadingEffect::spin)
        .field("fade", &FadingEffect::fade);
}

void FadingEffect::onCreate() {
    startScale_ = gameObject().localScale();
    engine().destroy(&gameObject(), std::max(lifetime, 0.0f));
    if (!fade) return;
    std::vector<MeshRenderer*> renderers;
    gameObject().getComponentsInChildren(renderers, true);
    for (auto* r : renderers) {
        // A private see-through material, so that fading leaves other objects alone.
        r->materialInstance().shader = int(ShaderKind::LitTransparent);
        faded_.push_back({r, r->color.a});
    }
}

float FadingEffect::progress() const {
    // A lifetime of zero or less counts as finished, which also avoids a division by zero.
    return lifetime > 0 ? std::clamp(age_ / lifetime, 0.0f, 1.0f) : 1.0f;
}

void FadingEffect::onFrame() {
    float dt = time().deltaTime;
    age_ += dt;
    float k = progress();
    // Halfway, k = 0.5 gives 0.75, so with growTo 2 the scale is already 1.75 times the start.
    float ease = 1.0f - (1.0f - k) * (1.0f - k);  // fast at first, settling at the end
    GameObject& self = gameObject();
    self.setLocalScale(startScale_ * (1.0f + (growTo - 1.0f) * ease));
    if (rise != 0.0f) self.setLocalPosition(self.localPosition() + Vec3(0, rise * dt, 0));
    if (spin != 0.0f)
        self.setLocalRotation(self.localRotation() *
                              angleAxis(glm::radians(spin * dt), Vec3(0, 1, 0)));
    // Alpha falls evenly with k, without the easing.
    for (auto& f : faded_)
        if (auto* r = f.renderer.get()) r->color.a = f.alpha * (1.0f - k);
}

}  // namespace chomp
