/*
 * Turns the frame's touch, pad or key input into one stick direction and the ring and knob
 * positions to draw. The getters and onFrame all go through refresh, which works once per frame
 * and caches its result in mutable fields. A held drag wins over the pad, and the pad over the
 * keys.
 */
#include "platform/input/joystick.hpp"

#include <algorithm>

#include "platform/data/fields.hpp"

namespace chomp {

void Joystick::describe(TypeBuilder<Joystick>& t) {
    t.field("radius", &Joystick::radius)
        .field("activeHeight", &Joystick::activeHeight)
        .field("showWhenIdle", &Joystick::showWhenIdle)
        .field("idlePosition", &Joystick::idlePosition)
        .field("baseColor", &Joystick::baseColor)
        .field("knobColor", &Joystick::knobColor);
}

void Joystick::refresh() const {
    uint64_t now = time().frameCount;
    if (frame_ == now) return;
    frame_ = now;
    const InputSystem* in = engine().system<InputSystem>();
    if (!in) {
        touching_ = false;
        dir_ = Vec2(0);
        return;
    }
    Vec2 screen = in->screenSize();
    // At 540 x 960 a radius of 160 becomes 80 pixels. The floor of 1 keeps the division by
    // radiusPx_ below finite.
    radiusPx_ = std::max(1.0f, radius * std::min(screen.x / 1080.0f, screen.y / 1920.0f));

    if (in->touchCount() == 0) {
        touching_ = false;
    } else {
        const Touch& t = in->touch();
        if (t.phase == TouchPhase::Began) {
            touching_ = !in->touchOnUi && t.position.y <= activeHeight * screen.y;
            base_ = knob_ = t.position;
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // Falls through to the pad and keys in this same frame.
            touching_ = false;
        } else if (touching_) {
            // A touch refused at its Began stays ignored, however far it moves.
            Vec2 off = t.position - base_;
            float len = glm::length(off);
            knob_ = len > radiusPx_ ? base_ + off * (radiusPx_ / len) : t.position;
        }
    }
    if (!touching_) {
        base_ = knob_ = idlePosition * screen;
        if (Vec2 pad = in->padStick(); pad != Vec2(0)) {
            dir_ = pad;
            return;
        }
        auto held = [&](Key a, Key b) { return in->keyHeld(a) || in->keyHeld(b); };
        // Opposite keys cancel out; Right and Up together give (1, 1), shortened to about (0.71,
        // 0.71).
        Vec2 d(float(held(Key::Right, Key::D)) - float(held(Key::Left, Key::A)),
               float(held(Key::Up, Key::W)) - float(held(Key::Down, Key::S)));
        float len = glm::length(d);
        dir_ = len > 1 ? d / len : d;
        return;
    }
    dir_ = (knob_ - base_) / radiusPx_;
    dir_ = glm::clamp(dir_, Vec2(-1), Vec2(1));
}

Vec2 Joystick::direction() const {
    refresh();
    return dir_;
}
bool Joystick::touching() const {
    refresh();
    return touching_;
}
Vec2 Joystick::basePosition() const {
    refresh();
    return base_;
}
Vec2 Joystick::knobPosition() const {
    refresh();
    return knob_;
}
float Joystick::radiusPixels() const {
    refresh();
    return radiusPx_;
}

void Joystick::onFrame() {
    refresh();
}

void Joystick::onSwitchOff() {
    touching_ = false;
    dir_ = Vec2(0);
    // No real frame has this number, so the next getter computes afresh.
    frame_ = ~uint64_t(0);
}

void registerInputComponents(ComponentRegistry& r) {
    r.add<Joystick>();
}

}  // namespace chomp
