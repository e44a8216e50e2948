#include "frontend/Turntable.hpp"

namespace chomp {

void Turntable::onFrame() {
    GameObject& o = gameObject();
    float angle = degreesPerSecond * time().unscaledDeltaTime;
    o.setLocalRotation(eulerToQuat(Vec3(0, angle, 0)) * o.localRotation());
}

}  // namespace chomp
