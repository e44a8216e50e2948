#include "game/register.hpp"

namespace chomp {

void registerArenaComponents(ComponentRegistry& /*r*/) {}

}  // namespace chomp
