/*
 * Registers a notification channel and then sends one notification through it, both from onCreate.
 * The order matters because the notification names the channel by its id. A flag that is also a
 * described field makes later calls return at once.
 */
#include "services/reminder_scheduler.hpp"

#include "platform/data/fields.hpp"
#include "platform/data/time_fields.hpp"
#include "platform/services/services.hpp"

namespace chomp {

void ReminderScheduler::describe(TypeBuilder<ReminderScheduler>& t) {
    t.field("_checknotification", &ReminderScheduler::_checknotification);
}

void ReminderScheduler::onCreate() {
    if (_checknotification) return;
    if (!servicesOf(engine())) {
        log().warning("NotificationManager: no notification scheduler in this run");
        return;
    }
    CreateNotifiChannel();
    SendNotification();
    // Set only after both calls, so a run without services leaves it false.
    _checknotification = true;
}

void ReminderScheduler::CreateNotifiChannel() {
    NotificationChannel c;
    c.id = kChannelId;
    c.name = "Default Channel";
    c.importance = Importance::High;
    c.description = "Generic notifications";
    servicesOf(engine())->notifications().registerNotificationChannel(c);
}

void ReminderScheduler::SendNotification() {
    Notification n;
    n.title = "ZZZZZZ!";
    n.text = "Your shark is very hungry !!!";
    // The cast turns fractional hours into the clock's own ticks: 4 hours of 3600 s give now plus
    // 14400 s.
    n.fireTime =
        engine().clock().now() + std::chrono::duration_cast<DateTime::duration>(
                                     std::chrono::duration<double, std::ratio<3600>>(kHoursAhead));
    n.smallIcon = "icon_small";
    n.largeIcon = "icon_large";
    servicesOf(engine())->notifications().sendNotification(n, kChannelId);
}

}  // namespace chomp
