#pragma once
// Keeps the game camera above and behind the player, smoothly, looking at it. The offset
// grows somewhat with the player's size; the field of view is left to Player,
// which widens it level by level.
//
// Sits on the camera object tagged "MainCamera".
#include "platform/core/engine.hpp"

namespace chomp {

class CameraFollow : public Component {
    CHOMP_COMPONENT(CameraFollow, "CameraFollow")
public:
    ObjectRef target;                   // empty: the object tagged "Player"
    Vec3 offset{0.0f, 18.0f, -15.0f};   // from the target, in world axes, at its starting size
    Vec3 lookOffset{0.0f, 0.0f, 2.0f};  // the point looked at, from the target
    float smoothTime = 0.3f;            // seconds to catch up
    float sizeFollow = 0.5f;            // the offset grows as (size / starting size) ^ this

    static void describe(TypeBuilder<CameraFollow>& t);

    void onSetUp() override;
    void onLateFrame() override;

    // Where the camera wants to be for the target as it stands now.
    Vec3 desiredPosition() const;
    // The way the camera looks once it has caught up: steady while it lags, so the stick
    // does not swing with it.
    Vec3 settledForward() const { return lookOffset - offset; }
    // A short shudder of the view (a hit): the camera's aim wobbles by up to shakeDegrees,
    // dying away over `seconds`. Its place and the player's steering are left alone.
    void shake(float seconds);
    float shakeDegrees = 1.6f;

private:
    void aim();
    float startSize_ = 1;
    Vec3 velocity_{0};
    float shakeFor_ = 0, shakeLeft_ = 0;
};

}  // namespace chomp
