/*
 * Connects the game to Firebase when the component is created and quits the game on the back
 * button. A dependency check starts first; only if it succeeds are the Remote Config defaults set
 * and a fetch started, which ends in FetchComplete(). The login event and the messaging
 * subscriptions do not depend on that check. Callbacks go through whileAlive(), so they do nothing
 * once the component has gone.
 */
#include "services/cloud_connection.hpp"

#include "platform/core/wall_clock.hpp"
#include "platform/input/input.hpp"
#include "platform/services/services.hpp"

namespace chomp {

CloudConnection::~CloudConnection() {
    // Callbacks test this pointer before using the component. alive_ is empty if no cloud services
    // were found.
    if (alive_) *alive_ = nullptr;
}

// Returns auto, so its body has to stand above the first use in onCreate(), or the compiler cannot
// deduce the type. The wrapper accepts whatever arguments the client passes and hands them on
// after the component.
template <class F>
auto CloudConnection::whileAlive(F f) {
    std::weak_ptr<CloudConnection*> weak = alive_;
    return [weak, f](auto&&... args) {
        if (auto a = weak.lock(); a && *a) f(**a, args...);
    };
}

void CloudConnection::onCreate() {
    ServicesSystem* s = servicesOf(engine());
    if (!s) {
        log().warning("FirebaseControl: no cloud clients in this run");
        return;
    }
    // Has to be set before the first whileAlive() call, which copies a weak reference from it.
    alive_ = std::make_shared<CloudConnection*>(this);
    // The dependency result arrives later; the next three steps do not wait for it.
    s->cloud().checkAndFixDependenciesAsync().continueOnMainThread(whileAlive(
        [](CloudConnection& c, Task<DependencyStatus> t) { c.dependencyResult(t.result()); }));
    s->analytics().logEvent(AnalyticsClient::kEventLogin);
    s->messaging().subscribeTokenReceived(
        whileAlive([](CloudConnection& c, const void* sender, const TokenReceivedEventArgs& e) {
            c.OnTokenReceived(sender, e);
        }));
    s->messaging().subscribeMessageReceived(
        whileAlive([](CloudConnection& c, const void* sender, const MessageReceivedEventArgs& e) {
            c.OnMessageReceived(sender, e);
        }));
}

// On failure only the error is logged: Remote Config is not set up, while analytics and messaging
// have already been started by onCreate().
void CloudConnection::dependencyResult(DependencyStatus status) {
    if (status == DependencyStatus::Available) {
        servicesOf(engine())->cloud().defaultInstance();  // the app instance; not used further
        InitializeFirebase();
        return;
    }
    log().error(std::string("Could not resolve all Firebase dependencies: ") +
                dependencyStatusName(status));
}

void CloudConnection::InitializeFirebase() {
    std::map<std::string, ConfigDefault> defaults;
    // The explicit types decide which kind of value each default holds: text, whole number,
    // floating-point number or boolean. DisplayData() reads the same four keys.
    defaults["config_test_string"] = std::string("default local string");
    defaults["config_test_int"] = int32_t(1);
    defaults["config_test_float"] = 1.0;
    defaults["config_test_bool"] = false;
    servicesOf(engine())->remoteConfig().setDefaultsAsync(defaults);
    log().info("RemoteConfig configured and ready!");
    // Neither the defaults nor the fetch is waited for here.
    FetchDataAsync();
}

Task<Unit> CloudConnection::FetchDataAsync() {
    log().info("Fetching data...");
    // The argument is the age up to which cached values are accepted; zero asks the server each
    // time, which can run into the throttling reported by FetchComplete().
    Task<Unit> fetch = servicesOf(engine())->remoteConfig().fetchAsync(Duration(0));
    return fetch.continueOnMainThread(
        whileAlive([](CloudConnection& c, Task<Unit> t) { c.FetchComplete(t); }));
}

void CloudConnection::FetchComplete(Task<Unit> fetchTask) {
    // The special endings are tested first, so a canceled or faulted task can never be logged as a
    // success, even if it also counts as completed.
    if (fetchTask.isCanceled())
        log().info("Fetch canceled.");
    else if (fetchTask.isFaulted())
        log().info("Fetch encountered an error.");
    else if (fetchTask.isCompleted())
        log().info("Fetch completed successfully!");

    RemoteConfigClient& rc = servicesOf(engine())->remoteConfig();
    ConfigInfo info = rc.info();
    // What happens next depends on the client's own record of the last fetch, not on the task
    // tested above.
    switch (info.lastFetchStatus) {
        case LastFetchStatus::Success:
            // Fetched values take effect only through activation. The call is not waited for, so
            // the log line below can come before it has finished.
            rc.activateAsync();
            log().info("Remote data loaded and ready (last fetch time " +
                       formatDateTime(info.fetchTime) + ").");
            break;
        case LastFetchStatus::Failure:
            switch (info.lastFetchFailureReason) {
                case FetchFailureReason::Throttled:
                    log().info("Fetch throttled until " + formatDateTime(info.throttledEndTime));
                    break;
                case FetchFailureReason::Error:
                    log().info("Fetch failed for unknown reason");
                    break;
                case FetchFailureReason::Invalid:
                    break;
            }
            break;
        case LastFetchStatus::Pending:
            log().info("Latest Fetch call still pending.");
            break;
    }
}

void CloudConnection::DisplayData() {
    RemoteConfigClient& rc = servicesOf(engine())->remoteConfig();
    log().info("Current Data:");
    log().info("config_test_string: " + rc.getValue("config_test_string").stringValue());
    log().info("config_test_int: " + std::to_string(rc.getValue("config_test_int").longValue()));
    double d = rc.getValue("config_test_float").doubleValue();
    char buf[64];
    // Fifteen significant digits without trailing zeros: 1.0 prints as "1" and 0.1 as "0.1". The
    // longest such text fits easily in 64 characters.
    std::snprintf(buf, sizeof buf, "%.15g", d);
    log().info(std::string("config_test_float: ") + buf);
    log().info(std::string("config_test_bool: ") +
               (rc.getValue("config_test_bool").booleanValue() ? "true" : "false"));
}

void CloudConnection::OnTokenReceived(const void*, const TokenReceivedEventArgs&) {
    // The token is a credential of this device: never written out.
    log().info("Received a new registration token.");
}

// Logs the sender only, not the content of the message.
void CloudConnection::OnMessageReceived(const void*, const MessageReceivedEventArgs& e) {
    log().info("Received a new message from: " + e.message.from);
}

// Works without cloud services too; without an input system the button is simply not read.
void CloudConnection::onFrame() {
    if (auto* in = engine().system<InputSystem>(); in && in->backPressed()) engine().quit();
}

}  // namespace chomp
