#pragma once
// The first match's lesson: a card with the three things a new player needs (drag to steer,
// eat what is smaller, a red ring means danger) shown at the start of a match until the
// player has both steered and eaten once; from then on it stays away for good (the store
// remembers), so only a fresh install shows it again.
//
// Sits on the card itself, in the HUD.
#include "platform/core/engine.hpp"

namespace chomp {

class FirstMatchHint : public Component {
    CHOMP_COMPONENT(FirstMatchHint, "FirstMatchHint")
public:
    float steerDistance = 3;  // world units the shark must have moved from where it started
    float fadeSeconds = 0.6f;

    static void describe(TypeBuilder<FirstMatchHint>& t);

    void onSetUp() override;
    void onFrame() override;

private:
    void setAlpha(float a);
    ObjectRef player_;
    Vec3 start_{0};
    bool steered_ = false;
    float fade_ = -1;  // counting down once the lesson is learned
};

}  // namespace chomp
