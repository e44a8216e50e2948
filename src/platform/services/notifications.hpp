#pragma once
// The local-notification scheduler: channels, and notifications scheduled on them for a
// date and time. The local scheduler (local_notifications.cpp) keeps both in the store, so
// a reminder outlives the program; one that falls due while the game runs is shown through
// the desktop's notification service (else written to the log), one found already past at
// start-up is dropped with one log line.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/wall_clock.hpp"

namespace chomp {

class Store;

enum class Importance { None, Min, Low, Default, High };
const char* importanceName(Importance i);

struct NotificationChannel {
    std::string id;
    std::string name;
    Importance importance = Importance::Default;
    std::string description;
};

struct Notification {
    std::string title;
    std::string text;
    DateTime fireTime{};
    std::string smallIcon;
    std::string largeIcon;
};

struct ScheduledNotification {
    int32_t id = 0;
    std::string channel;
    Notification notification;
};

class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    // Registering a channel again with the same identifier replaces its properties.
    virtual void registerNotificationChannel(const NotificationChannel& c) = 0;
    // Returns the notification's identifier (0 when it was not scheduled).
    virtual int32_t sendNotification(const Notification& n, const std::string& channelId) = 0;
};

// What the store holds, for `chomp notifications` and tests.
std::vector<NotificationChannel> storedChannels(const Store& s);
std::vector<ScheduledNotification> storedNotifications(const Store& s);
// `chomp notifications`: lists channels and scheduled notifications; 0 on success.
int runNotificationsCommand(const std::vector<std::string>& args, const Store& s, std::ostream& out,
                            std::ostream& err);

}  // namespace chomp
