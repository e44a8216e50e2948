#include "platform/input/input.hpp"

#include <algorithm>

namespace chomp {

// A stick rests a little off centre: the inner fifth of its travel is no input, and the
// rest is stretched to start from zero so that small tilts still steer gently.
static Vec2 outsideDeadZone(Vec2 stick) {
    constexpr float kDead = 0.2f;
    float len = glm::length(stick);
    if (!(len > kDead)) return Vec2(0);
    float scaled = std::min(1.0f, (len - kDead) / (1 - kDead));
    return stick * (scaled / len);
}

void InputSystem::beginFeed() {
    if (fed_) return;
    fed_ = true;
    // Presses last one frame, while held_ stays as it is until keyUp.
    pressed_.clear();
    text_.clear();
    backTaken_ = false;
    movedThisFrame_ = false;
    touch_.delta = Vec2(0);
    endedLastFrame_ = hasTouch_ && touch_.phase == TouchPhase::Ended;
    if (!hasTouch_) return;
    // A finished touch was readable for one frame and is dropped here.
    if (touch_.phase == TouchPhase::Ended || touch_.phase == TouchPhase::Canceled) {
        hasTouch_ = false;
        touchOnUi = false;
    } else if (endPending_) {
        endPending_ = false;
        touch_.phase = TouchPhase::Ended;
    } else {
        touch_.phase = TouchPhase::Stationary;
    }
}

void InputSystem::pointerDown(Vec2 pos) {
    beginFeed();
    if (onFed) pos = glm::round(pos);  // recorded: whole pixels
    if (onFed && !onFed({FedInput::Kind::Down, pos})) return;
    touch_ = Touch{TouchPhase::Began, pos, Vec2(0)};
    hasTouch_ = true;
    endPending_ = false;
    touchOnUi = false;
}

void InputSystem::pointerMove(Vec2 pos) {
    beginFeed();
    if (onFed) pos = glm::round(pos);  // recorded: whole pixels
    if (onFed && !onFed({FedInput::Kind::Move, pos})) return;
    if (!hasTouch_ || touch_.phase == TouchPhase::Ended || endPending_) return;
    touch_.delta += pos - touch_.position;
    touch_.position = pos;
    if (touch_.phase != TouchPhase::Began) touch_.phase = TouchPhase::Moved;
    movedThisFrame_ = true;
}

void InputSystem::pointerUp(Vec2 pos) {
    beginFeed();
    if (onFed) pos = glm::round(pos);  // recorded: whole pixels
    if (onFed && !onFed({FedInput::Kind::Up, pos})) return;
    if (!hasTouch_ || touch_.phase == TouchPhase::Ended || endPending_) return;
    touch_.delta += pos - touch_.position;
    touch_.position = pos;
    if (touch_.phase == TouchPhase::Began)
        endPending_ = true;  // keep the Began of a quick tap visible for one frame
    else
        touch_.phase = TouchPhase::Ended;
}

void InputSystem::keyDown(Key k) {
    beginFeed();
    if (onFed && !onFed({FedInput::Kind::KeyDown, Vec2(0), k})) return;
    pressed_.insert(k);
    held_.insert(k);
}

void InputSystem::keyUp(Key k) {
    beginFeed();
    if (onFed && !onFed({FedInput::Kind::KeyUp, Vec2(0), k})) return;
    held_.erase(k);
}

void InputSystem::typeText(const std::string& utf8) {
    beginFeed();
    if (onFed && !onFed({FedInput::Kind::Text, Vec2(0), Key::Count, utf8})) return;
    text_ += utf8;
}

void InputSystem::setPadStick(Vec2 stick) {
    beginFeed();
    // Thousandths of its travel: what a recorded match keeps of it.
    if (onFed) stick = glm::round(stick * 1000.0f) / 1000.0f;
    if (stick != stickGiven_ && onFed && !onFed({FedInput::Kind::Stick, stick})) return;
    stickGiven_ = stick;
    padStick_ = outsideDeadZone(stick);
}

void InputSystem::setScreenSize(Vec2 s) {
    if (s != screen_ && onFed && !onFed({FedInput::Kind::Screen, s})) return;
    screen_ = s;
}

InputState InputSystem::state() const {
    return {touch_, hasTouch_, endPending_, touchOnUi, held_, stickGiven_, screen_};
}

void InputSystem::restore(const InputState& s) {
    touch_ = s.touch;
    hasTouch_ = s.hasTouch;
    endPending_ = s.endPending;
    touchOnUi = s.touchOnUi;
    held_ = s.held;
    screen_ = s.screen;
    stickGiven_ = s.stickGiven;
    padStick_ = outsideDeadZone(s.stickGiven);
}

void InputSystem::onFrameBegin(Engine&) {
    beginFeed();  // nothing fed since the last frame: phases still move on
    fed_ = false;
}

}  // namespace chomp
