/*
 * Adds three component types to the registry it is given, so that each is known there.
 */
#include "game/register.hpp"

#include "services/ad_controller.hpp"
#include "services/cloud_connection.hpp"
#include "services/reminder_scheduler.hpp"

namespace chomp {

void registerServiceComponents(ComponentRegistry& r) {
    r.add<AdController>();
    r.add<CloudConnection>();
    r.add<ReminderScheduler>();
}

}  // namespace chomp
