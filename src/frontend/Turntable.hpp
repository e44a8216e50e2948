#pragma once
#include "platform/core/engine.hpp"

namespace chomp {

// Turns its object slowly about the vertical axis, for character previews on a stand.
// Unscaled time, so a preview keeps turning whatever the game's time scale.
class Turntable : public Component {
    CHOMP_COMPONENT(Turntable)
public:
    float degreesPerSecond = 30;
    static void describe(TypeBuilder<Turntable>& t);
    void onFrame() override;
};

}  // namespace chomp
