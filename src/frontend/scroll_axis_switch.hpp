#pragma once
// Decides, after each finished swipe of the first touch, which of two nested scroll views
// takes the next drag: a mostly vertical swipe (within 30 degrees of vertical) enables
// ScrollRectPet and disables ScrollRectFull; a mostly horizontal one the reverse. Diagonal
// swipes and taps change nothing.
#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

class ScrollAxisSwitch : public Component {
    CHOMP_COMPONENT(ScrollAxisSwitch, "TouchController")
public:
    ComponentRef<ScrollView> ScrollRectFull;
    ComponentRef<ScrollView> ScrollRectPet;
    Vec2 firstPressPos{0};   // screen pixels, where the current touch began
    Vec2 secondPressPos{0};  // where the last touch ended
    Vec2 currentSwipe{0};    // the last swipe's direction, unit length or zero

    static void describe(TypeBuilder<ScrollAxisSwitch>& t);
    void Swipe();
    void onFrame() override { Swipe(); }

private:
    void hand(bool toFull);
};

}  // namespace chomp
