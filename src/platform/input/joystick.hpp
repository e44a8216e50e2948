#pragma once
// An on-screen joystick: a drag that starts anywhere on the lower part of the screen (and
// not on a widget) moves a knob inside a base ring centred where the finger came down. A
// game controller's stick, the arrow keys and WASD give the same direction on desktops. The
// UI draws the base and knob.
#include "platform/input/input.hpp"

namespace chomp {

class Joystick : public Component {
    CHOMP_COMPONENT(Joystick, "Joystick")
public:
    float radius = 160;         // of the base ring, in reference pixels (1080 x 1920 screen)
    float activeHeight = 0.6f;  // fraction of the screen height, from the bottom, that takes a drag
    bool showWhenIdle = false;  // draw the base at idlePosition while nobody touches it
    Vec2 idlePosition{0.5f, 0.2f};  // fractions of the screen
    Color baseColor{1, 1, 1, 0.25f};
    Color knobColor{1, 1, 1, 0.6f};
    static void describe(TypeBuilder<Joystick>& t);

    // The stick's deflection in the unit disc (so within [-1, 1] on both axes): the touch
    // while one is held, else a game controller's left stick, else the keys.
    Vec2 direction() const;
    bool touching() const;
    // Where the UI draws it this frame, in screen pixels.
    Vec2 basePosition() const;
    Vec2 knobPosition() const;
    float radiusPixels() const;

    void onFrame() override;
    void onSwitchOff() override;

private:
    // Brings the state up to date once per frame, whoever asks first: a reader that steps
    // before this component still sees this frame's touch.
    void refresh() const;
    mutable uint64_t frame_ = ~uint64_t(0);
    mutable bool touching_ = false;
    mutable Vec2 base_{0}, knob_{0}, dir_{0};
    mutable float radiusPx_ = 0;
};

void registerInputComponents(ComponentRegistry& r);

}  // namespace chomp
