/*
 * Set-up fills the spawn points in one of two modes, and the frame step switches objects back on
 * in gunman mode only. The number of gunmen is looked up from the saved stage.
 */
#include "arena/gunman_spawner.hpp"

#include "arena/spawn_points.hpp"
#include "game/progress.hpp"
#include "platform/core/engine.hpp"
#include "platform/store/store.hpp"

namespace chomp {

int GunmanSpawner::gunmenForStage(int stage) {
    // Tested from the highest stage down, so the first match wins: stage 6 fails 12 and 7, then
    // passes 5 and gives 20.
    if (stage >= 12) return 40;
    if (stage >= 7) return 30;
    if (stage >= 5) return 20;
    if (stage >= 3) return 10;
    return 5;
}

void GunmanSpawner::onSetUp() {
    GameObject* parent = posParentInitEnemy.get();
    if (isInitLoCotEnemy) {
        for (int k = 0; parent && k < kBunkers && size_t(k) < parent->childCount(); ++k) {
            GameObject* point = parent->child(size_t(k));
            Vec3 p = point->position();
            // The point gives only x and z; its own height is ignored.
            spawnPoints::place(engine(), objectLoCot, Vec3(p.x, kBunkerHeight, p.z), point);
        }
        return;
    }
    // Overwrites the number from the data; without a store, stage 0 gives 5.
    numberGunEnemy = gunmenForStage(engine().hasStore() ? Progress(store()).stage() : 0);
    for (int k = 0; parent && k < numberGunEnemy && size_t(k) < parent->childCount(); ++k) {
        GameObject* point = parent->child(size_t(k));
        spawnPoints::place(engine(), objectGunEnemy, point->position(), point);
    }
}

void GunmanSpawner::onFrame() {
    if (isInitLoCotEnemy) return;
    if (spawnPoints::due(timer, MaxTimer, time().deltaTime)) CheckInitGunEnemy();
}

void GunmanSpawner::CheckInitGunEnemy() {
    spawnPoints::reactivate(posParentInitEnemy.get());
}

}  // namespace chomp
