/*
 * Follows the first touch frame by frame and, when it lifts, lets the swipe's direction choose the
 * enabled scroll view. The start is kept in a field because a touch usually begins and ends on
 * different frames.
 */
#include "frontend/scroll_axis_switch.hpp"

#include <glm/geometric.hpp>

#include "platform/data/fields.hpp"
#include "platform/input/input.hpp"

namespace chomp {

void ScrollAxisSwitch::describe(TypeBuilder<ScrollAxisSwitch>& t) {
    t.field("ScrollRectFull", &ScrollAxisSwitch::ScrollRectFull)
        .field("ScrollRectPet", &ScrollAxisSwitch::ScrollRectPet)
        .field("firstPressPos", &ScrollAxisSwitch::firstPressPos)
        .field("secondPressPos", &ScrollAxisSwitch::secondPressPos)
        .field("currentSwipe", &ScrollAxisSwitch::currentSwipe);
}

// Both views are set together, so with both present exactly one is enabled.
void ScrollAxisSwitch::hand(bool toFull) {
    if (ScrollView* full = ScrollRectFull.get()) full->setEnabled(toFull);
    if (ScrollView* pet = ScrollRectPet.get()) pet->setEnabled(!toFull);
}

void ScrollAxisSwitch::Swipe() {
    InputSystem* in = engine().system<InputSystem>();
    if (!in || in->touchCount() == 0) return;
    const Touch& t = in->touch(0);
    if (t.phase == TouchPhase::Began) firstPressPos = t.position;
    if (t.phase != TouchPhase::Ended) return;
    secondPressPos = t.position;
    Vec2 d = secondPressPos - firstPressPos;
    float len = glm::length(d);
    // Too short a swipe becomes zero rather than a division by almost nothing, and zero passes
    // none of the tests below.
    currentSwipe = len > 1e-5f ? d / len : Vec2(0);
    float x = currentSwipe.x, y = currentSwipe.y;
    // On a unit vector 0.5 is the sine of 30 degrees: a swipe of (30, 100) has x = 0.29 and counts
    // as vertical, while (100, 100) has 0.71 both ways and matches nothing.
    if (y > 0 && x > -0.5f && x < 0.5f)
        hand(false);
    else if (y < 0 && x > -0.5f && x < 0.5f)
        hand(false);
    else if (x < 0 && y > -0.5f && y < 0.5f)
        hand(true);
    else if (x > 0 && y > -0.5f && y < 0.5f)
        hand(true);
}

}  // namespace chomp
