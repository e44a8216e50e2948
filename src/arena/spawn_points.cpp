/*
 * Puts copies under spawn points and switches back on those that were switched off. Both work on
 * the same two levels, parent to point to copy, so a copy placed elsewhere is not revived.
 */
#include "arena/spawn_points.hpp"

#include "platform/core/engine.hpp"

namespace chomp::spawnPoints {

GameObject* place(Engine& e, const TemplateRef& t, Vec3 at, GameObject* point,
                  const std::string& suffix) {
    if (!t) return nullptr;
    GameObject* copy = e.instantiate(t, at, identityQuat());
    copy->setActive(false);
    if (!suffix.empty()) copy->setName(copy->name() + suffix);
    copy->setParent(point, true);
    copy->setActive(true);
    return copy;
}

void reactivate(GameObject* parent) {
    if (!parent) return;
    // Child counts are read again on each pass, in case switching an object on changes them.
    for (size_t k = 0; k < parent->childCount(); ++k) {
        GameObject* point = parent->child(k);
        // Grandchildren are not visited: a switched-off part of a stickman stays off.
        for (size_t i = 0; point && i < point->childCount(); ++i)
            if (GameObject* c = point->child(i); c && !c->activeSelf()) c->setActive(true);
    }
}

}  // namespace chomp::spawnPoints
