#pragma once
// What the crowd and gunman spawners share: the spawn points are the direct children of one
// parent, in child order; copies go under them; a periodic check switches back on whatever
// was switched off under them (eaten stickmen and bunkers are switched off, not destroyed).
#include <string>

#include "platform/data/fields.hpp"

namespace chomp::spawnPoints {

// Copies `t` at `at` with no rotation and puts it under `point`, keeping its world place.
// The copy is off while it is renamed and moved, so nothing sees it half-placed; `suffix`
// is appended to the name it was made with. Returns the copy, or nullptr without a template.
GameObject* place(Engine& e, const TemplateRef& t, Vec3 at, GameObject* point,
                  const std::string& suffix = {});

// Adds the frame time to `timer`; once it reaches `period`, starts it again from 0 (the
// overshoot is dropped, so checks drift by it) and says a check is due.
inline bool due(float& timer, float period, float dt) {
    timer += dt;
    if (timer < period) return false;
    timer = 0;
    return true;
}

// Switches on every switched-off direct child of every spawn point under `parent`.
void reactivate(GameObject* parent);

}  // namespace chomp::spawnPoints
