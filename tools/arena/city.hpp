// The city.
//
// A square arena 200 units across, walled in. Streets 8 wide run both ways every 32 units
// (centres at -96, -64, ..., 96); between them lie 6 x 6 blocks of 24 x 24: a raised
// sidewalk round a 20 x 20 interior. The middle blocks are plazas and parks full of small
// things to eat, the ring around them houses and shops, the outer ring downtown towers.
#pragma once
#include "arena/json.hpp"
#include "platform/core/random.hpp"

namespace arena {

constexpr float kArenaHalf = 100;

struct CityStats {
    int edibles = 0;
    int buildings = 0;
};

// The arena object: ground, walls, streets, blocks with their props and buildings, the
// crowd, the rivals' spawn points and the outskirts, drawn from `rng`.
J buildCity(chomp::Random& rng, CityStats& stats);

}  // namespace arena
