/*
 * Turns stick, key or autopilot input into a heading on the ground, then moves and turns the
 * creature along it each frame. onSetUp has to run first, since it finds the Player and records
 * the starting size that currentSpeed divides by. The heading's length carries how far the stick
 * is pushed, so half a push gives half the speed.
 */
#include "player/player_steering.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/portable_math.hpp"
#include "platform/data/fields.hpp"
#include "player/camera_follow.hpp"
#include "player/player.hpp"

namespace chomp {

void PlayerSteering::describe(TypeBuilder<PlayerSteering>& t) {
    t.field("joystick", &PlayerSteering::joystick)
        .field("speed", &PlayerSteering::speed)
        .field("sizeExponent", &PlayerSteering::sizeExponent)
        .field("turnRate", &PlayerSteering::turnRate)
        .field("deadZone", &PlayerSteering::deadZone)
        .field("arenaMin", &PlayerSteering::arenaMin)
        .field("arenaMax", &PlayerSteering::arenaMax);
}

void PlayerSteering::onSetUp() {
    control_ = gameObject().getComponent<Player>();
    float s = gameObject().localScale().x;
    // A size of zero or less is replaced by 1 to keep the division in currentSpeed valid.
    startSize_ = s > 0 ? s : 1.0f;
    if (!joystick) joystick = engine().findComponent<Joystick>();
    autopilotOn_ = engine().hasFlag("autopilot");
    autopilot_.careless = engine().hasFlag("careless");
    if (autopilotOn_) autopilot_.setUp(engine());
}

// The camera's tilt is dropped first, so looking down does not slow the creature. For a camera
// facing +x, stick up gives +x and stick right gives -z.
Vec3 PlayerSteering::worldHeading(Vec2 stick, Vec3 cameraForward) {
    Vec3 fwd(cameraForward.x, 0.0f, cameraForward.z);
    if (sqrLength(fwd) < 1e-8f) fwd = Vec3(0, 0, 1);  // camera looking straight down
    fwd = glm::normalize(fwd);
    Vec3 right = glm::cross(Vec3(0, 1, 0), fwd);  // left-handed: x right of z forward
    return right * stick.x + fwd * stick.y;
}

// Uses the live scale, so speed rises while the creature grows: at 4 times the starting size and
// exponent 0.5, a speed of 9 becomes 18.
float PlayerSteering::currentSpeed() const {
    float size = gameObject().localScale().x;
    if (size <= 0) return speed;
    return speed * portable::pow(size / startSize_, sizeExponent);
}

// An active joystick wins even when it is centred; keys count only without one. Opposite keys
// cancel out, and a diagonal is cut from length 1.41 to 1 so it is no faster.
Vec2 PlayerSteering::stickInput() {
    if (Joystick* j = joystick.get(); j && j->isActiveAndEnabled()) return j->direction();
    const InputSystem* in = engine().system<InputSystem>();
    if (!in) return Vec2(0);
    auto held = [&](Key a, Key b) { return in->keyHeld(a) || in->keyHeld(b); };
    Vec2 d(float(held(Key::Right, Key::D)) - float(held(Key::Left, Key::A)),
           float(held(Key::Up, Key::W)) - float(held(Key::Down, Key::S)));
    float len = glm::length(d);
    return len > 1 ? d / len : d;
}

void PlayerSteering::onFrame() {
    float dt = time().deltaTime;
    if (dt <= 0) return;
    if (control_ && control_->gameOverDO) return;
    GameObject& self = gameObject();

    Vec3 heading;
    if (autopilotOn_ && control_) {
        heading = autopilot_.heading(engine(), self, *control_);
    } else {
        Vec3 view(0, 0, 1);
        if (GameObject* cam = engine().findWithTag("MainCamera")) {
            auto* follow = cam->getComponent<CameraFollow>();
            view = follow ? follow->settledForward() : cam->forward();
        }
        heading = worldHeading(stickInput(), view);
    }
    float amount = glm::length(heading);
    if (amount < deadZone) return;
    if (amount > 1) heading /= amount;

    Vec3 p = self.position() + heading * currentSpeed() * dt;
    // The y of the arena bounds is the ground's z. Both axes need a real extent, or neither is
    // limited.
    if (arenaMax.x > arenaMin.x && arenaMax.y > arenaMin.y) {
        p.x = std::clamp(p.x, arenaMin.x, arenaMax.x);
        p.z = std::clamp(p.z, arenaMin.y, arenaMax.y);
    }
    self.setPosition({p.x, 0.0f, p.z});
    // Turns by a share of the remaining angle: at rate 10, a 0.02 second frame covers a fifth. The
    // cap at 1 stops a long frame from turning past the heading.
    self.setRotation(slerp(self.rotation(), lookRotation(heading), std::min(1.0f, turnRate * dt)));
}

}  // namespace chomp
