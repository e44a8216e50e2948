#include "game/register.hpp"

namespace chomp {

void registerMatchComponents(ComponentRegistry& /*r*/) {}

}  // namespace chomp
