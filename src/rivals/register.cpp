#include "game/register.hpp"

namespace chomp {

void registerRivalComponents(ComponentRegistry& /*r*/) {}

}  // namespace chomp
