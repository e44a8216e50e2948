#include "game/register.hpp"

namespace chomp {

void registerFrontendComponents(ComponentRegistry& /*r*/) {}

}  // namespace chomp
