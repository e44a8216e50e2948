#include "game/register.hpp"

#include "frontend/bestScore.hpp"

namespace chomp {

void registerFrontendComponents(ComponentRegistry& r) {
    r.add<bestScore>();
}

}  // namespace chomp
