/*
 * Adds the enemy component to the registry it is given.
 */
#include "game/register.hpp"

#include "rivals/enemy.hpp"

namespace chomp {

void registerRivalComponents(ComponentRegistry& r) {
    r.add<enemy>();
}

}  // namespace chomp
