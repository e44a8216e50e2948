/*
 * Gathers the service settings, builds the local clients and drives them once a frame. The clients
 * share one LocalContext, which carries the engine pointer, the settings and the main-thread
 * executor; jobs run on two workers, and what they post to the executor runs when onFrameBegin
 * empties it. Settings must be read before the system is built, because they are moved into the
 * context. Teardown runs the other way: threads stop, the executor closes, and the engine pointer
 * is cleared for whoever still holds the context.
 */
#include "platform/services/services.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/files.hpp"
#include "platform/core/wall_clock.hpp"
#include "platform/data/json.hpp"
#include "platform/services/local.hpp"
#include "platform/store/store.hpp"

namespace chomp {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The context can outlive the system, whose destructor clears `engine`; from then on these four
// helpers drop their text instead of reaching for a log that may be gone.
void LocalContext::debug(const char* who, const std::string& text) const {
    if (engine) engine->log().debug(std::string(who) + ": " + text);
}
void LocalContext::info(const char* who, const std::string& text) const {
    if (engine) engine->log().info(std::string(who) + ": " + text);
}
void LocalContext::warning(const char* who, const std::string& text) const {
    if (engine) engine->log().warning(std::string(who) + ": " + text);
}
void LocalContext::error(const char* who, const std::string& text) const {
    if (engine) engine->log().error(std::string(who) + ": " + text);
}

// ---- Settings --------------------------------------------------------------------------

namespace {

// `out` changes only on success. The whole text must be a number: "2.5s" is refused because stod
// stops after 3 of its 4 characters. Empty or out-of-range text makes stod throw, which also ends
// as false.
bool setNumber(double& out, const std::string& text, double lo, double hi) {
    try {
        size_t used = 0;
        double v = std::stod(text, &used);
        // Written as a negated "inside the range", so that NaN, for which both comparisons are
        // false, is refused too.
        if (used != text.size() || !(v >= lo && v <= hi)) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Later sources win: built-in defaults, then services.json, then the environment. Nothing here
// stops the start; a value that cannot be used is logged and the one before it stays.
ServiceSettings readServiceSettings(const std::string& dataDir, Log& log) {
    ServiceSettings s;
    s.dataDir = dataDir;
    const std::string file = (fs::path(dataDir) / "services.json").string();
    auto bad = [&](const std::string& what) { log.error("services settings: " + what); };
    std::string text, why;
    // An empty directory counts as a missing file, and a missing file is no error: the defaults
    // stand without a message.
    FileRead read = dataDir.empty() ? FileRead::Missing
                                    : readBoundedFile(file, kMaxServiceFileBytes, text, why);
    if (read == FileRead::Refused) bad(file + ": " + why + "; using the defaults");
    if (read == FileRead::Ok) {
        Json j = parseJson(text, why);
        if (j.is_discarded() || !j.is_object()) {
            bad(file + ": " + (why.empty() ? "expected a JSON object" : why) +
                "; using the defaults");
        } else {
            // Each setting is judged by itself, so one wrong entry or unknown name is logged while
            // the others still take effect.
            for (auto& item : j.items()) {
                // Named, not bound: Clang's lambdas cannot capture structured bindings.
                const std::string& k = item.key();
                auto& v = item.value();
                // A value of the wrong kind or outside lo to hi leaves `out` untouched. Both ends
                // of the range are allowed.
                auto number = [&](double& out, double lo, double hi) {
                    if (v.is_number() && v.get<double>() >= lo && v.get<double>() <= hi)
                        out = v.get<double>();
                    else
                        bad(file + ": \"" + k + "\" takes a number from " + std::to_string(lo) +
                            " to " + std::to_string(hi));
                };
                auto text = [&](std::string& out) {
                    if (v.is_string())
                        out = v.get<std::string>();
                    else
                        bad(file + ": \"" + k + "\" takes text");
                };
                auto flag = [&](bool& out) {
                    if (v.is_boolean())
                        out = v.get<bool>();
                    else
                        bad(file + ": \"" + k + "\" takes true or false");
                };
                // The setting is an int but the helper fills a double, so the number passes
                // through this copy. It starts from the present value, so a refused entry writes
                // the same number back; 2.9 is accepted and becomes 2, and the lower bound of 1
                // keeps an accepted number from being cut to 0.
                double perHour = s.fetchesPerHour;
                if (k == "adInitDelay")
                    number(s.adInitDelay, 0, 60);
                else if (k == "adLoadDelay")
                    number(s.adLoadDelay, 0, 60);
                else if (k == "adLoadFails")
                    flag(s.adLoadFails);
                else if (k == "adCloseDelay")
                    number(s.adCloseDelay, 0, 60);
                else if (k == "remoteConfigFile")
                    text(s.remoteConfigFile);
                else if (k == "fetchesPerHour") {
                    number(perHour, 1, 1000000);
                    s.fetchesPerHour = int(perHour);
                } else if (k == "dependencyStatus")
                    text(s.dependencyStatus);
                else if (k == "messagePollSeconds")
                    number(s.messagePollSeconds, 0.01, 3600);
                else if (k == "desktopNotifications")
                    flag(s.desktopNotifications);
                else
                    bad(file + ": unknown setting \"" + k + "\"");
            }
        }
    }
    // A variable that is set but empty counts as unset, here and for the ones below. Any other
    // word than the four accepted keeps what the file gave.
    if (const char* v = std::getenv("CHOMP_ADS_FAIL"); v && *v) {
        std::string t = v;
        if (t == "1" || t == "true")
            s.adLoadFails = true;
        else if (t == "0" || t == "false")
            s.adLoadFails = false;
        else
            bad("CHOMP_ADS_FAIL takes 1 or 0, not \"" + t + "\"");
    }
    if (const char* v = std::getenv("CHOMP_ADS_LOAD_DELAY"); v && *v)
        if (!setNumber(s.adLoadDelay, v, 0, 60))
            bad("CHOMP_ADS_LOAD_DELAY takes seconds from 0 to 60, not \"" + std::string(v) + "\"");
    if (const char* v = std::getenv("CHOMP_REMOTE_CONFIG"); v && *v) s.remoteConfigFile = v;
    if (const char* v = std::getenv("CHOMP_DEPENDENCY_STATUS"); v && *v) s.dependencyStatus = v;
    // `st` is needed only for the check, as the setting stays text. Checking after both the file
    // and the environment covers whichever of them supplied the name.
    DependencyStatus st;
    if (!parseDependencyStatus(s.dependencyStatus, st)) {
        bad("unknown dependency status \"" + s.dependencyStatus + "\"; reporting Available");
        s.dependencyStatus = "Available";
    }
    return s;
}

// ---- The system ------------------------------------------------------------------------

struct ServicesSystem::Impl {
    std::shared_ptr<LocalContext> ctx;
    // Filled only when the engine has no store. Messaging and the scheduler are given a reference
    // to the store, so it is declared above them and is destroyed after them.
    std::unique_ptr<Store> ownStore;
    // Declared before the clients that use them: clients go first, then the threads.
    std::unique_ptr<Worker> cloudWorker;
    // Kept apart from the cloud worker because a notification job blocks until the desktop program
    // ends, and would hold up cloud jobs in the same queue.
    std::unique_ptr<Worker> notifyWorker;
    std::unique_ptr<LocalAdClient> ads;
    std::unique_ptr<CloudServices> cloud;
    std::unique_ptr<RemoteConfigClient> remote;
    std::unique_ptr<AnalyticsClient> analytics;
    std::unique_ptr<LocalMessaging> messaging;
    std::unique_ptr<LocalNotificationScheduler> notifications;
};

ServicesSystem::ServicesSystem(Engine& e, ServiceSettings s) : impl_(std::make_unique<Impl>()) {
    auto ctx = std::make_shared<LocalContext>();
    ctx->engine = &e;
    // The executor and settings are in place before the first client is built, since each client
    // receives this context.
    ctx->executor = std::make_shared<MainThreadExecutor>();
    ctx->settings = std::make_shared<ServiceSettings>(std::move(s));
    impl_->ctx = ctx;
    impl_->cloudWorker = std::make_unique<Worker>("cloud");
    impl_->notifyWorker = std::make_unique<Worker>("notifications");
    impl_->ads = std::make_unique<LocalAdClient>(ctx);
    impl_->cloud = makeLocalCloud(ctx, *impl_->cloudWorker);
    impl_->remote = makeLocalRemoteConfig(ctx, *impl_->cloudWorker);
    impl_->analytics = makeLocalAnalytics(ctx, *impl_->cloudWorker);
    // Without the engine's store the token and the reminders last as long as the run.
    if (!e.hasStore()) impl_->ownStore = openSqliteStore(":memory:", e.log());
    // Chosen once, here. An engine that gains a store later does not move messaging or the
    // reminders over to it.
    Store& store = e.hasStore() ? e.store() : *impl_->ownStore;
    impl_->messaging = std::make_unique<LocalMessaging>(ctx, store, *impl_->cloudWorker);
    impl_->notifications =
        std::make_unique<LocalNotificationScheduler>(ctx, store, *impl_->notifyWorker);
}

ServicesSystem::~ServicesSystem() {
    // Threads first, so nothing is running when the clients go; then nothing more reaches
    // the engine (ad objects the game still holds find it gone).
    impl_->ads->stop();
    impl_->cloudWorker->stop();
    impl_->notifyWorker->stop();
    impl_->ctx->executor->close();
    // Jobs and other holders may keep the context alive past this point, so the pointer is cleared
    // in the shared object and not merely let go with impl_.
    impl_->ctx->engine = nullptr;
}

// Reminders come last, so one that a callback run by the executor schedules for the present moment
// is shown in this same frame. Worker results wait in the executor until this call, so they appear
// only while frames run.
void ServicesSystem::onFrameBegin(Engine& e) {
    impl_->ads->pump(e);
    impl_->ctx->executor->runPending(&e);
    impl_->notifications->showDue(e.clock().now());
}

// This is the object the clients share, not a copy. The scheduler, for one, reads
// desktopNotifications at each delivery, so a change made here counts from the next reminder.
ServiceSettings& ServicesSystem::settings() {
    return *impl_->ctx->settings;
}
MainThreadExecutor& ServicesSystem::executor() {
    return *impl_->ctx->executor;
}
AdClient& ServicesSystem::ads() {
    return *impl_->ads;
}
CloudServices& ServicesSystem::cloud() {
    return *impl_->cloud;
}
RemoteConfigClient& ServicesSystem::remoteConfig() {
    return *impl_->remote;
}
AnalyticsClient& ServicesSystem::analytics() {
    return *impl_->analytics;
}
MessagingClient& ServicesSystem::messaging() {
    return *impl_->messaging;
}
NotificationScheduler& ServicesSystem::notifications() {
    return *impl_->notifications;
}

// The scan comes first so that work it queues is covered by the waits. Only the queues are waited
// for: what the jobs posted to the executor, such as the scheduler's log lines, still needs the
// next onFrameBegin.
void ServicesSystem::waitIdle() {
    impl_->messaging->scanNow();
    // A job of one worker may hand work to another only through the main thread, so one
    // round over the three is enough.
    impl_->ads->waitIdle();
    impl_->cloudWorker->waitIdle();
    impl_->notifyWorker->waitIdle();
}

// Lets a caller notice the end of the context without keeping it alive: lock() gives null once its
// last owner has let go.
std::weak_ptr<const void> ServicesSystem::lifetime() const {
    return std::static_pointer_cast<const void>(impl_->ctx);
}

ServicesSystem* servicesOf(const Engine& e) {
    return e.system<ServicesSystem>();
}

// The system is fully built before the engine takes ownership, so the engine's log and clock must
// already work, and a store it is meant to share must already be there. The returned reference is
// valid as long as the engine keeps the system.
ServicesSystem& addLocalServices(Engine& e, ServiceSettings s) {
    return *e.addSystem(std::make_unique<ServicesSystem>(e, std::move(s)));
}

}  // namespace chomp
