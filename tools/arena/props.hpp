// Street furniture, vehicles and park things (edible objects of levels 0 to 2), and the
// buildings (levels 3 and up).
#pragma once
#include <string>
#include <vector>

#include "arena/json.hpp"

namespace arena {

// Writes every prop template: props/cone, props/car0..7, props/kiosk0..2, ...
void writeProps(Writer& w);

// ---- Buildings ---------------------------------------------------------------------------
//
// A building's root carries its main body mesh, so that the see-through camera can switch
// the root's material. The root's origin stays on the ground (coins drop from there), so the
// root is scaled to twice the building's height: the lower half of the body lies under the
// ground and is never seen. Children are placed in that scaled space.

struct BuildingKind {
    const char* name;
    int level;
    float w, h, d;
    bool flatRoofExtras;
};
extern const std::vector<BuildingKind> kBuildings;

J building(const BuildingKind& k, const std::string& colour);
void writeBuildings(Writer& w);

}  // namespace arena
