/*
 * Moves the camera toward a place offset from its target, then turns it to look near that target.
 * Set-up records the target's starting size, against which desiredPosition() scales the offset,
 * and snaps into place; each late frame damps the position, runs down the shake and aims. A shake
 * alters only the rotation, so it never feeds back into the smoothing.
 */
#include "player/camera_follow.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/portable_math.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

void CameraFollow::describe(TypeBuilder<CameraFollow>& t) {
    t.field("target", &CameraFollow::target)
        .field("offset", &CameraFollow::offset)
        .field("lookOffset", &CameraFollow::lookOffset)
        .field("smoothTime", &CameraFollow::smoothTime)
        .field("sizeFollow", &CameraFollow::sizeFollow)
        .field("shakeDegrees", &CameraFollow::shakeDegrees);
}

void CameraFollow::onSetUp() {
    if (!target) target = engine().findWithTag("Player");
    GameObject* t = target.get();
    if (!t) return;
    float s = t->localScale().x;
    // Has to be set before desiredPosition(), which divides by it; a size of zero or less falls
    // back to 1.
    startSize_ = s > 0 ? s : 1.0f;
    gameObject().setPosition(desiredPosition());  // start in place, not flying in
    aim();
}

Vec3 CameraFollow::desiredPosition() const {
    GameObject* t = target.get();
    if (!t) return gameObject().position();
    float size = t->localScale().x;
    // With sizeFollow at 0.5, a target grown to four times its starting size doubles the offset:
    // (0, 18, -15) becomes (0, 36, -30).
    float grow = size > 0 ? portable::pow(size / startSize_, sizeFollow) : 1.0f;
    return t->position() + offset * grow;
}

void CameraFollow::aim() {
    GameObject* t = target.get();
    if (!t) return;
    Vec3 look = t->position() + lookOffset - gameObject().position();
    if (sqrLength(look) <= 1e-8f) return;
    Quat q = lookRotation(look);
    if (shakeLeft_ > 0 && shakeFor_ > 0) {
        // Two unrelated wobbles die away together; no random draws, so a match plays the
        // same with or without the shudder.
        float k = shakeLeft_ / shakeFor_, s = float(time().unscaledTime);
        float pitch = shakeDegrees * k * portable::sin(s * 71.0f);
        float yaw = shakeDegrees * k * portable::sin(s * 53.0f + 1.3f);
        q = q * eulerToQuat(Vec3(pitch, yaw, 0.0f));
    }
    gameObject().setRotation(q);
}

void CameraFollow::shake(float seconds) {
    // A new shake replaces a running one, even a longer one; zero or less ends it.
    shakeFor_ = shakeLeft_ = std::max(seconds, 0.0f);
}

void CameraFollow::onLateFrame() {
    if (!target) return;
    float dt = time().deltaTime;
    Vec3 want = desiredPosition();
    Vec3 p = gameObject().position();
    for (int i = 0; i < 3; ++i) p[i] = smoothDamp(p[i], want[i], velocity_[i], smoothTime, dt);
    gameObject().setPosition(p);
    // Counted in unscaled time, like the wobble itself, so slowed game time does not stretch the
    // shake.
    shakeLeft_ = std::max(0.0f, shakeLeft_ - time().unscaledDeltaTime);
    // Comes after the move, because the look direction is taken from the camera's new position.
    aim();
}

}  // namespace chomp
