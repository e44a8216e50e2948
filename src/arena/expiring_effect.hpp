#pragma once
// An effect that removes itself 3 s after it appears.
#include "platform/core/engine.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

class ExpiringEffect : public Component {
    CHOMP_COMPONENT(ExpiringEffect, "EffectEnemy")
public:
    static constexpr float kLifetime = 3.0f;

    static void describe(TypeBuilder<ExpiringEffect>&) {}

    void onCreate() override { engine().destroy(&gameObject(), kLifetime); }
};

}  // namespace chomp
