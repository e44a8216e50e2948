// The coin that eaten things drop, and the short-lived effects: eating, dying, explosions,
// the pop of a stickman and the dust of a prop.
#pragma once
#include "arena/json.hpp"

namespace arena {

void writeEffects(Writer& w);

}  // namespace arena
