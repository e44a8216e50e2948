#pragma once
// Asks the player to come back: when created, registers the notification channel and
// schedules one reminder four hours ahead. It never reads anything back.
#include "platform/core/engine.hpp"
#include "platform/services/notifications.hpp"

namespace chomp {

class ReminderScheduler : public Component {
    CHOMP_COMPONENT(ReminderScheduler, "NotificationManager")
public:
    static void describe(TypeBuilder<ReminderScheduler>& t);
    void onCreate() override;

    static constexpr const char* kChannelId = "channel_id";
    static constexpr double kHoursAhead = 4;

private:
    void CreateNotifiChannel();
    void SendNotification();
    bool _checknotification = false;  // this component has scheduled its reminder
};

}  // namespace chomp
