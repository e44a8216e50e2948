// The creatures: the player's shark with its eight characters, the five rivals, the name
// label over every creature, and the crowd's stickmen.
//
// Every creature model is built at scale 1 to fit a circle of diameter 1 on the ground
// (a creature's size is its x scale, taken as its diameter), facing +z, standing on y = 0.
#pragma once
#include <cstddef>

#include "arena/json.hpp"

namespace arena {

void writeCreatures(Writer& w);
// The player's creature in the scene.
J playerObject();
// How many characters the player may wear (Player/Characters/character0, 1, ...).
size_t characterCount();

}  // namespace arena
