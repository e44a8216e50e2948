#include "game/register.hpp"

#include "services/GoogleAdsController.hpp"

namespace chomp {

void registerServiceComponents(ComponentRegistry& r) {
    r.add<GoogleAdsController>();
}

}  // namespace chomp
