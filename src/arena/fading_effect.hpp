#pragma once
// A short-lived effect made of primitives: it swells, rises, turns and fades out, then
// removes itself. Used by the eat, death, explosion and splash effects.
#include "platform/core/engine.hpp"
#include "platform/render/render.hpp"

namespace chomp {

class FadingEffect : public Component {
    CHOMP_COMPONENT(FadingEffect, "EffectFade")
public:
    float lifetime = 0.8f;  // seconds of game time, then the effect is destroyed
    float growTo = 2.0f;    // scale at the end, as a multiple of the starting scale
    float rise = 0.0f;      // units per second upward
    float spin = 0.0f;      // degrees per second about the vertical axis
    bool fade = true;       // colours fade to clear over the lifetime

    static void describe(TypeBuilder<FadingEffect>& t);

    void onCreate() override;
    void onFrame() override;

    // 0 at creation, 1 at the end of the lifetime.
    float progress() const;

private:
    struct Faded {
        ComponentRef<MeshRenderer> renderer;
        float alpha;
    };
    std::vector<Faded> faded_;
    Vec3 startScale_{1};
    float age_ = 0;
};

}  // namespace chomp
