/*
 * Adds the Rival component type to the registry passed in.
 */
#include "game/register.hpp"

#include "rivals/rival.hpp"

namespace chomp {

void registerRivalComponents(ComponentRegistry& r) {
    r.add<Rival>();
}

}  // namespace chomp
