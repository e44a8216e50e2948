#include "game/register.hpp"

namespace chomp {

void registerServiceComponents(ComponentRegistry& /*r*/) {}

}  // namespace chomp
