#include "game/register.hpp"

namespace chomp {

void registerPlayerComponents(ComponentRegistry& /*r*/) {}

}  // namespace chomp
