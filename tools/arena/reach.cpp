/*
 * Turns creature sizes and mouth volumes into collider heights, so reachGate fixes where each
 * edible's box begins.
 */
#include "arena/reach.hpp"

#include <algorithm>

#include "arena/levels.hpp"

namespace arena {

float reachGate(int level) {
    if (level <= 0) return 0.05f;  // the smallest creature eats these
    float smaller = kScaleNum[size_t(level - 1)];
    float below = std::max(kPlayerMouth.top(smaller), kRivalMouth.top(smaller));
    float s = kScaleNum[size_t(level)] - kGrowsShort;
    float own = std::min(kPlayerMouth.top(s), kRivalMouth.top(s)) - kInteriorTop;
    // With sizes 1.6 and 2.15, below is 1.376 and own is 1.521, so the gate is about 1.45.
    return 0.5f * (below + own);
}

J edible(const std::string& name, int level, V3 size) {
    J o = node(name);
    // The second bound keeps the box at least 0.3 tall when a prop is lower than its gate.
    float bottom = reachGate(level), top = std::max(size.y + 0.05f, bottom + 0.3f);
    addComp(o, boxCollider({size.x, top - bottom, size.z}, {0, (bottom + top) / 2, 0}));
    addComp(o, rigidbody());
    J os = objScoreComp(level);
    os["EffectEnemyNoSplat"] = "effect/EffectDust";
    addComp(o, os);
    return o;
}

J volume(const Volume& v) {
    return sphereCollider(v.radius, {0, v.y, v.z}, true);
}
J bodyVolume() {
    return volume(kBody);
}

}  // namespace arena
