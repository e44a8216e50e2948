/*
 * Finds the eater or match component on scene objects, giving null when there is none.
 */
#include "game/eater.hpp"

namespace chomp {

Eater* Eater::on(GameObject* body) {
    return body ? body->getComponent<Eater>() : nullptr;
}

Eater* Eater::ofMouth(GameObject& volume) {
    return volume.tag() == "score" ? on(volume.parent()) : nullptr;
}

EaterMatch* EaterMatch::on(GameObject* o) {
    if (!o) return nullptr;
    // EaterMatch does not derive from Component, so each component is cast across to it; the first
    // that fits wins.
    for (auto& c : o->components())
        if (auto* m = dynamic_cast<EaterMatch*>(c.get())) return m;
    return nullptr;
}

EaterMatch* EaterMatch::find(Engine& e) {
    return on(e.findWithTag("gameManage"));
}

}  // namespace chomp
