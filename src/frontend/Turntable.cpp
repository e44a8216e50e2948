/*
 * Turns its object a little each frame; the new turn multiplies from the left, so a tilted object
 * still spins about its parent's vertical axis.
 */
#include "frontend/Turntable.hpp"

#include "platform/data/fields.hpp"

namespace chomp {

void Turntable::describe(TypeBuilder<Turntable>& t) {
    t.field("degreesPerSecond", &Turntable::degreesPerSecond);
}

void Turntable::onFrame() {
    GameObject& o = gameObject();
    float angle = degreesPerSecond * time().unscaledDeltaTime;
    o.setLocalRotation(eulerToQuat(Vec3(0, angle, 0)) * o.localRotation());
}

}  // namespace chomp
