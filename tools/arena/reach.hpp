// Creature volumes and the reach of a mouth.
//
// At scale 1 (a creature's size is its scale): the body volume that others touch, and the
// eating volumes of the player and of the rivals. A mouth is a sphere that grows with its
// creature, so what it can reach is set by height.
#pragma once
#include <string>

#include "arena/json.hpp"

namespace arena {

struct Volume {
    float y, z, radius;  // centre height, centre ahead of the creature, radius
    float top(float size) const { return (y + radius) * size; }
};
constexpr Volume kBody{0.3f, 0.0f, 0.5f};
constexpr Volume kPlayerMouth{0.3f, 0.12f, 0.56f};
constexpr Volume kRivalMouth{0.4f, 0.1f, 0.42f};

constexpr float kGrowsShort = 0.1f;    // growth stops within this of the level's size
constexpr float kSidewalkTop = 0.14f;  // the blocks' raised ground
constexpr float kInteriorTop = 0.16f;

// Eating an edible object needs no level (whatever a mouth touches is eaten), so the level
// of an object is its height above the ground: its solid shape starts halfway between the
// top of the biggest mouth one level smaller, on the street, and the top of the lowest mouth
// of its own level when that creature has stopped growing short of its size and the object
// stands on a block's raised ground. A creature reaches what it may eat, and smaller ones
// pass under the rest.
float reachGate(int level);

// An edible prop: a solid box shape over its footprint from its level's reach up to its top,
// a rigid body (the edible object locks it in place) and the edible behaviour. Even the
// lowest shape starts a little above the ground so that standing props do not touch it.
J edible(const std::string& name, int level, V3 size);

// The body volume and the eating volume of a creature, at scale 1.
J volume(const Volume& v);
J bodyVolume();

}  // namespace arena
