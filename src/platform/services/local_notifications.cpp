// The local-notification scheduler. Channels and scheduled notifications are kept in the
// store as JSON texts ("Notification.Channel.<id>", "Notification.<n>"), so they outlive
// the program. A notification that falls due while the game runs is shown through the
// desktop's notification service when there is one (notify-send on a session bus), else
// written to the log; one found already past at start-up is dropped.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/core/wall_clock.hpp"
#include "platform/services/local.hpp"
#include "platform/store/store.hpp"

// A reminder lives in two places, the store and pending_, and the methods keep them in step: the
// constructor fills pending_ from the store, sendNotification adds to both, and showDue takes a
// due entry out of both before it hands it to deliver. The key helpers and parseStored decide what
// counts as a reminder, for the scheduler and for the listing command alike. What is due is
// decided on the thread that calls showDue; the desktop program is started and waited for on the
// worker, which passes its log lines back through the context's executor.
extern char** environ;

namespace chomp {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* kWho = "Notifications";
const std::string kChannelPrefix = "Notification.Channel.";
// Channel keys and the LastId key start with this text too, so a prefix test alone does not pick
// out a reminder; notificationKey checks the digits as well. The set-aside prefix has a 'D' where
// this one has its dot, so entries moved there no longer match and are not judged again at the
// next start.
const std::string kPrefix = "Notification.";
const std::string kLastId = "Notification.LastId";
// Where a stored entry that cannot be read is set aside, under the same number.
const std::string kDamagedPrefix = "NotificationDamaged.";
// Fire times are kept in milliseconds since 1970 and read back within 1970 to the end of
// the year 9999: far enough for any reminder, near enough for the clock's nanoseconds.
constexpr int64_t kLatestFireMs = 253402300799999;

// Anything finer than a millisecond is cut off, so a reminder read back after a restart can fall
// due a fraction of a millisecond earlier than the copy held in pending_ would have.
int64_t toMs(DateTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
DateTime fromMs(int64_t ms) {
    return DateTime(std::chrono::duration_cast<DateTime::duration>(std::chrono::milliseconds(ms)));
}

// Compares with importanceName, so reading and writing share one set of names. The loop needs the
// enumerators to run without gaps from None to High; one added after High would not be found. An
// unknown name leaves `out` as it was.
bool parseImportance(const std::string& s, Importance& out) {
    for (int i = 0; i <= int(Importance::High); ++i)
        if (s == importanceName(Importance(i))) {
            out = Importance(i);
            return true;
        }
    return false;
}

// The stored notification entries: every string key "Notification.<digits>".
bool notificationKey(const std::string& key, int32_t& id) {
    if (key.rfind(kPrefix, 0) != 0) return false;
    std::string rest = key.substr(kPrefix.size());
    // "Notification.12" gives 12, while "Notification.LastId" and "Notification.Channel.x" fail
    // the digit test. With at most nine digits the largest value is 999999999, so stoi cannot go
    // out of range and throw.
    if (rest.empty() || rest.size() > 9 ||
        !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    id = std::stoi(rest);
    return true;
}

// False, with `why`, for an entry that is not one this scheduler wrote.
bool parseStored(const std::string& text, ScheduledNotification& s, std::string* why = nullptr) {
    // On a refusal `s` may already be partly filled, so callers use it only after a true result.
    // The number is not part of the text: s.id is left alone and has to come from the key.
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    // With exceptions switched off, broken JSON gives a discarded value, which the is_object()
    // test refuses along with arrays and bare values.
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return fail("not a JSON object");
    try {
        // at() throws when a field is missing or of the wrong kind, and the handler below turns
        // that into the reason. These fields are required; the two icons further down may be
        // missing, but not of the wrong kind.
        s.channel = j.at("channel").get<std::string>();
        s.notification.title = j.at("title").get<std::string>();
        s.notification.text = j.at("text").get<std::string>();
        const Json& fire = j.at("fireTimeMs");
        // A fraction such as 1.5 is not an integer and is refused; 0 passes and is the first
        // moment of 1970. The parser keeps non-negative numbers as unsigned, and one too big for
        // int64_t would change its value when read as signed, hence the separate unsigned
        // comparison.
        if (!fire.is_number_integer() || fire.get<int64_t>() < 0 ||
            (fire.is_number_unsigned() && fire.get<uint64_t>() > uint64_t(kLatestFireMs)) ||
            fire.get<int64_t>() > kLatestFireMs)
            return fail("\"fireTimeMs\" is not a time between 1970 and 9999");
        s.notification.fireTime = fromMs(fire.get<int64_t>());
        s.notification.smallIcon = j.value("smallIcon", "");
        s.notification.largeIcon = j.value("largeIcon", "");
    } catch (const Json::exception& e) {
        return fail(e.what());
    }
    return true;
}

std::string findOnPath(const std::string& prog) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string p = path;
    size_t start = 0;
    // With "/a:/b" the rounds start at 0 and 3; the last one ends at 5, the length, and moves
    // start to 6, which stops the loop. The <= lets an empty last element have its round too.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        fs::path candidate = fs::path(p.substr(start, end - start)) / prog;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// On the worker: runs the program and waits for it; true when it exited with status 0.
bool runQuietly(const std::vector<std::string>& argv) {
    // The pointers borrow the strings in argv, which must stay unchanged until the program has
    // been started. The list has to end with a null pointer.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be the full path that findOnPath returned.
    int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int status = 0;
    // Waiting blocks the calling thread until the program ends, which is why this belongs on the
    // worker. It also collects the child, so no zombie process stays behind.
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// These names go into the store with each channel. Renaming one makes channels stored earlier fall
// back to Default when they are read.
const char* importanceName(Importance i) {
    switch (i) {
        case Importance::None:
            return "none";
        case Importance::Min:
            return "min";
        case Importance::Low:
            return "low";
        case Importance::Default:
            return "default";
        case Importance::High:
            return "high";
    }
    return "default";
}

std::vector<NotificationChannel> storedChannels(const Store& s) {
    std::vector<NotificationChannel> out;
    for (auto& e : s.entries()) {
        if (e.isInt || e.key.rfind(kChannelPrefix, 0) != 0) continue;
        Json j = Json::parse(e.stringValue, nullptr, false);
        if (!j.is_object()) continue;
        NotificationChannel c;
        c.id = e.key.substr(kChannelPrefix.size());
        // A stored field of the wrong kind (written outside the game) makes the entry unread.
        try {
            c.name = j.value("name", "");
            c.description = j.value("description", "");
            // The result is ignored on purpose of the fallback: a name that is not known leaves
            // the channel's importance at its initial Default.
            parseImportance(j.value("importance", "default"), c.importance);
        } catch (const Json::exception&) {
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::vector<ScheduledNotification> storedNotifications(const Store& s) {
    std::vector<ScheduledNotification> out;
    for (auto& e : s.entries()) {
        ScheduledNotification n;
        // The order of the tests matters: notificationKey sets n.id from the key before
        // parseStored fills the rest. Entries that cannot be read are passed over silently; the
        // constructor and the listing command report them.
        if (e.isInt || !notificationKey(e.key, n.id) || !parseStored(e.stringValue, n)) continue;
        out.push_back(n);
    }
    // Equal fire times are ordered by number, so the listing and the start-up order do not depend
    // on how the store returns its entries.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) {
        return a.notification.fireTime != b.notification.fireTime
                   ? a.notification.fireTime < b.notification.fireTime
                   : a.id < b.id;
    });
    return out;
}

int runNotificationsCommand(const std::vector<std::string>& args, const Store& s, std::ostream& out,
                            std::ostream& err) {
    // No argument means the same as "list". Words after the first are not looked at.
    if (!args.empty() && args[0] != "list") {
        err << "chomp notifications: unknown command \"" << args[0]
            << "\" (usage: chomp notifications [list])\n";
        return 2;
    }
    auto channels = storedChannels(s);
    auto scheduled = storedNotifications(s);
    if (channels.empty()) out << "no notification channels\n";
    for (auto& c : channels)
        out << "channel " << c.id << ": \"" << c.name << "\", importance "
            << importanceName(c.importance) << ", \"" << c.description << "\"\n";
    // Unreadable reminders still under their own key show up here with the reason; once a
    // scheduler has started on this store they appear under the set-aside prefix instead. Nothing
    // is moved by the listing itself, as the store is const.
    for (auto& e : s.entries()) {
        int32_t id = 0;
        ScheduledNotification n;
        std::string why;
        if (!e.isInt && notificationKey(e.key, id) && !parseStored(e.stringValue, n, &why))
            out << "notification " << id << ": damaged (" << why << ")\n";
        if (!e.isInt && e.key.rfind(kDamagedPrefix, 0) == 0)
            out << "set aside as damaged: " << e.key << "\n";
    }
    if (scheduled.empty()) out << "no notifications scheduled\n";
    for (auto& n : scheduled)
        out << "notification " << n.id << " at " << formatDateTime(n.notification.fireTime)
            << " on " << n.channel << ": \"" << n.notification.title << "\" \""
            << n.notification.text << "\"\n";
    return 0;
}

// ---- The scheduler ---------------------------------------------------------------------

LocalNotificationScheduler::LocalNotificationScheduler(std::shared_ptr<LocalContext> ctx,
                                                       Store& store, Worker& w)
    : ctx_(std::move(ctx)), store_(store), worker_(w) {
    DateTime now = ctx_->engine->clock().now();
    for (auto& e : store_.entries()) {
        int32_t id = 0;
        ScheduledNotification n;
        std::string why;
        if (e.isInt || !notificationKey(e.key, id) || parseStored(e.stringValue, n, &why)) continue;
        const std::string aside = kDamagedPrefix + std::to_string(id);
        // The copy is written before the original is deleted, so stopping between the two steps
        // leaves the text under both keys rather than under none.
        store_.setString(aside, e.stringValue);
        store_.deleteKey(e.key);
        ctx_->warning(kWho,
                      "stored entry " + e.key + " is damaged (" + why + "); set aside as " + aside);
    }
    for (auto& n : storedNotifications(store_)) {
        // A fire time equal to now counts as passed here, just as showDue counts it as due.
        if (n.notification.fireTime <= now) {
            store_.deleteKey(kPrefix + std::to_string(n.id));
            ctx_->info(kWho, "dropped \"" + n.notification.title + "\" due at " +
                                 formatDateTime(n.notification.fireTime) +
                                 ": its time passed while the game was not running");
        } else {
            pending_.push_back(n);
        }
    }
}

void LocalNotificationScheduler::registerNotificationChannel(const NotificationChannel& c) {
    Json j{{"name", c.name},
           {"importance", importanceName(c.importance)},
           {"description", c.description}};
    store_.setString(kChannelPrefix + c.id, j.dump());
    ctx_->debug(kWho, "channel " + c.id + " registered");
}

int32_t LocalNotificationScheduler::sendNotification(const Notification& n,
                                                     const std::string& channelId) {
    // The channel must have been registered, in this run or an earlier one, since the store is
    // what is asked. The refusal comes before a number is used up.
    if (!store_.hasString(kChannelPrefix + channelId)) {
        ctx_->warning(kWho, "no channel \"" + channelId + "\": notification not scheduled");
        return 0;
    }
    // A stored number at the top of the range (or below 1) starts again at 1.
    const int32_t last = store_.getInt(kLastId, 0);
    // From 41 the next number is 42; from 0, a negative value or INT32_MAX it is 1. So 0 stays
    // free to mean "not scheduled".
    int32_t id = last >= 1 && last < INT32_MAX ? last + 1 : 1;
    // The number is saved before the entry, so stopping between the two writes skips a number
    // instead of giving it out twice.
    store_.setInt(kLastId, id);
    Json j{{"channel", channelId},     {"title", n.title},
           {"text", n.text},           {"fireTimeMs", toMs(n.fireTime)},
           {"smallIcon", n.smallIcon}, {"largeIcon", n.largeIcon}};
    store_.setString(kPrefix + std::to_string(id), j.dump());
    // A fire time already in the past is accepted; the next showDue shows it.
    pending_.push_back({id, channelId, n});
    ctx_->debug(kWho, "notification " + std::to_string(id) + " scheduled for " +
                          formatDateTime(n.fireTime));
    return id;
}

void LocalNotificationScheduler::showDue(DateTime now) {
    // pending_ starts sorted but new reminders are appended, so the whole list is looked through.
    // After an erase the next entry has slid into place i, so i moves on only past entries that
    // stay.
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].notification.fireTime > now) {
            ++i;
            continue;
        }
        // Copied because the erase destroys the element that deliver still needs.
        ScheduledNotification s = pending_[i];
        pending_.erase(pending_.begin() + long(i));
        // Deleted before delivery, so a reminder is not shown again after a restart even if the
        // program stops while showing it.
        store_.deleteKey(kPrefix + std::to_string(s.id));
        deliver(s);
    }
}

void LocalNotificationScheduler::deliver(const ScheduledNotification& s) {
    const Notification& n = s.notification;
    std::string line = "\"" + n.title + "\" " + n.text;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const bool desktop = ctx_->settings->desktopNotifications && bus && *bus;
    std::string notifySend = desktop ? findOnPath("notify-send") : std::string();
    // gdbus is looked for only when notify-send is absent. With neither found, or without a
    // session bus or the setting, both strings stay empty and the line goes to the log.
    std::string gdbus = desktop && notifySend.empty() ? findOnPath("gdbus") : std::string();
    if (notifySend.empty() && gdbus.empty()) {
        ctx_->info(kWho, line);
        return;
    }
    std::string icon;
    if (ctx_->engine) icon = ctx_->engine->resourceFile("notifications/" + n.largeIcon, {".png"});
    std::vector<std::string> argv;
    // Title and text travel as separate arguments, with no shell to split them at spaces or read
    // quotes in them. The gdbus arguments are positional and must keep the order of the service's
    // Notify method.
    if (!notifySend.empty()) {
        argv = {notifySend, "--app-name=Chomp"};
        if (!icon.empty()) argv.push_back("--icon=" + icon);
        argv.push_back(n.title);
        argv.push_back(n.text);
    } else {
        // The desktop's notification service straight on the session bus.
        argv = {gdbus,
                "call",
                "--session",
                "--dest=org.freedesktop.Notifications",
                "--object-path=/org/freedesktop/Notifications",
                "--method=org.freedesktop.Notifications.Notify",
                "Chomp",
                "0",
                icon,
                n.title,
                n.text,
                "[]",
                "{}",
                "-1"};
    }
    // The job captures copies and not `this`, so it does not depend on the scheduler still
    // existing when it runs.
    std::shared_ptr<LocalContext> ctx = ctx_;
    worker_.post([ctx, argv, line] {
        if (runQuietly(argv)) {
            ctx->executor->post([ctx] { ctx->debug(kWho, "shown on the desktop"); });
        } else {
            // If the program could not be started or reported failure, the text still reaches the
            // log, by way of the executor because this runs on the worker.
            ctx->executor->post([ctx, line] { ctx->info(kWho, line); });
        }
    });
}

}  // namespace chomp
