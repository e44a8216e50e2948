#pragma once
#include "platform/core/engine.hpp"

namespace chomp {

// Turns its object slowly about the vertical axis, as a character shown on a menu stand.
class Turntable : public Component {
    CHOMP_COMPONENT(Turntable, "Turntable")
public:
    float degreesPerSecond = 30;  // game time; negative turns the other way
    static void describe(TypeBuilder<Turntable>& t);
    void onFrame() override;
};

}  // namespace chomp
