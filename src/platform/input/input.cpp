#include "platform/input/input.hpp"

#include <algorithm>

namespace chomp {

void InputSystem::beginFeed() {
    if (fed_) return;
    fed_ = true;
    pressed_.clear();
    text_.clear();
    backTaken_ = false;
    movedThisFrame_ = false;
    touch_.delta = Vec2(0);
    endedLastFrame_ = hasTouch_ && touch_.phase == TouchPhase::Ended;
    if (!hasTouch_) return;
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
    touch_ = Touch{TouchPhase::Began, pos, Vec2(0)};
    hasTouch_ = true;
    endPending_ = false;
    touchOnUi = false;
}

void InputSystem::pointerMove(Vec2 pos) {
    beginFeed();
    if (!hasTouch_ || touch_.phase == TouchPhase::Ended || endPending_) return;
    touch_.delta += pos - touch_.position;
    touch_.position = pos;
    if (touch_.phase != TouchPhase::Began) touch_.phase = TouchPhase::Moved;
    movedThisFrame_ = true;
}

void InputSystem::pointerUp(Vec2 pos) {
    beginFeed();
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
    pressed_.insert(k);
    held_.insert(k);
}

void InputSystem::keyUp(Key k) {
    beginFeed();
    held_.erase(k);
}

void InputSystem::typeText(const std::string& utf8) {
    beginFeed();
    text_ += utf8;
}

void InputSystem::setPadStick(Vec2 stick) {
    beginFeed();
    // A stick rests a little off centre: the inner fifth of its travel is no input, and the
    // rest is stretched to start from zero so that small tilts still steer gently.
    constexpr float kDead = 0.2f;
    float len = glm::length(stick);
    if (!(len > kDead)) {
        padStick_ = Vec2(0);
        return;
    }
    float scaled = std::min(1.0f, (len - kDead) / (1 - kDead));
    padStick_ = stick * (scaled / len);
}

void InputSystem::onFrameBegin(Engine&) {
    beginFeed();  // nothing fed since the last frame: phases still move on
    fed_ = false;
}

}  // namespace chomp
