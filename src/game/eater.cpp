/*
 * Finds eaters and their match from scene objects, answering nullptr when there is none, and holds
 * the growth step that eaters share.
 */
#include "game/eater.hpp"

#include <cmath>

namespace chomp {

Eater* Eater::on(GameObject* body) {
    return body ? body->getComponent<Eater>() : nullptr;
}

Eater* Eater::ofMouth(GameObject& volume) {
    return volume.tag() == "score" ? on(volume.parent()) : nullptr;
}

void Eater::growStep(float target, float& size, float& velocity, bool& growing, GameObject* body,
                     float dt) {
    size = smoothDamp(size, target, velocity, kGrowTime, dt);
    if (body) body->setLocalScale(Vec3(size));
    // Growth stops short of the target and stays there: rising from 1 to 1.5, it ends just past
    // 1.4.
    if (std::fabs(size - target) < kSmoothStop) growing = false;
}

EaterMatch* EaterMatch::on(GameObject* o) {
    if (!o) return nullptr;
    // EaterMatch does not derive from Component, so each component is tried with a cast.
    for (auto& c : o->components())
        if (auto* m = dynamic_cast<EaterMatch*>(c.get())) return m;
    return nullptr;
}

EaterMatch* EaterMatch::find(Engine& e) {
    return on(e.findWithTag("gameManage"));
}

}  // namespace chomp
