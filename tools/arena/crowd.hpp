// The people of the city and what threatens the shark: crowd stickmen with their skins,
// gunmen and their bullets, bunkers with a gunman inside, and bombs.
#pragma once
#include "arena/json.hpp"

namespace arena {

// crowd/stickmanEnemy, crowd/shirt0..4, crowd/stickmanGunEnemy, crowd/BulletGunEnemy,
// crowd/ObjectLoCot, props/bomb and the glowing materials they use.
void writeCrowd(Writer& w);

}  // namespace arena
