/*
 * Spins an object a little each frame, in proportion to the frame's time: at 30 degrees per
 * second, 0.02 seconds turns it 0.6 degrees.
 */
#include "frontend/turntable.hpp"

#include "platform/data/fields.hpp"

namespace chomp {

void Turntable::describe(TypeBuilder<Turntable>& t) {
    t.field("degreesPerSecond", &Turntable::degreesPerSecond);
}

void Turntable::onFrame() {
    GameObject& o = gameObject();
    Quat turn = angleAxis(glm::radians(degreesPerSecond * time().deltaTime), Vec3(0, 1, 0));
    // Multiplying on the left turns about the parent's vertical axis, even when the object itself
    // is tilted.
    o.setLocalRotation(turn * o.localRotation());
}

}  // namespace chomp
