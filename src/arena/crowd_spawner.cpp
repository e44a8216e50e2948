/*
 * Fills every spawn point once at set-up, then runs a repeating timer whose only work is to hand
 * the same parent to the reactivation helper.
 */
#include "arena/crowd_spawner.hpp"

#include "arena/spawn_points.hpp"
#include "platform/core/engine.hpp"

namespace chomp {

void CrowdSpawner::onSetUp() {
    GameObject* parent = posParentInitEnemy.get();
    if (!parent || !objectEnemy) return;
    for (size_t k = 0; k < parent->childCount(); ++k) {
        GameObject* point = parent->child(k);
        Vec3 at = point->position();
        // Copies of one point share its position; with NumberEnemy 3, point 2 gets suffixes 2-0,
        // 2-1 and 2-2.
        for (int i = 0; i < NumberEnemy; ++i) {
            // The copy's name (and its kind words) stays; the suffix tells copies apart.
            spawnPoints::place(engine(), objectEnemy, at, point,
                               std::to_string(k) + "-" + std::to_string(i));
        }
    }
}

void CrowdSpawner::onFrame() {
    if (spawnPoints::due(timer, MaxTimer, time().deltaTime)) CheckInitEnemy();
}

void CrowdSpawner::CheckInitEnemy() {
    spawnPoints::reactivate(posParentInitEnemy.get());
}

}  // namespace chomp
