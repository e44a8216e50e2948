/*
 * Adds the advertising, cloud and notification components to the registry, so that it knows all
 * three types.
 */
#include "game/register.hpp"

#include "services/FirebaseControl.hpp"
#include "services/GoogleAdsController.hpp"
#include "services/NotificationManager.hpp"

namespace chomp {

void registerServiceComponents(ComponentRegistry& r) {
    r.add<GoogleAdsController>();
    r.add<FirebaseControl>();
    r.add<NotificationManager>();
}

}  // namespace chomp
