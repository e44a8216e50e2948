#pragma once
// The platform services of the game: the advertising client, the cloud clients (remote
// configuration, analytics, messaging) and the local-notification scheduler, put together
// as one engine system.
//
//   addLocalServices(engine, readServiceSettings(dataDir, log));   // once, at start-up
//   servicesOf(engine)->ads().createInterstitial(...);              // from components
//
// The system pumps the main-thread executor at the start of every frame (so work the
// clients' threads post runs during the next frame) and shows reminders that fall due.
// Tests drive the clients' threads deterministically: waitIdle() blocks until every
// worker has finished what it was given, and the next frame delivers the results.
#include <memory>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/services/ads.hpp"
#include "platform/services/cloud.hpp"
#include "platform/services/executor.hpp"
#include "platform/services/notifications.hpp"

namespace chomp {

// Settings of the local clients. Read at the moment of use, so tests may change them.
struct ServiceSettings {
    std::string dataDir;           // analytics, messages and the remote values live here
    double adInitDelay = 0.2;      // seconds the ad client takes to start
    double adLoadDelay = 0.5;      // seconds an ad takes to load
    bool adLoadFails = false;      // every ad load fails ("no fill")
    double adCloseDelay = 1.5;     // seconds before a full-screen ad offers its close button
    std::string remoteConfigFile;  // the remote values; empty: DATA/remote_config.json
    int fetchesPerHour = 5;        // further fetches within the hour are throttled
    std::string dependencyStatus = "Available";  // what the dependency check reports
    double messagePollSeconds = 1.0;             // how often DATA/messages is looked at
    bool desktopNotifications = true;            // use the desktop's service when there is one
};

// DATA/services.json when present (an object with the keys above), then the environment:
// CHOMP_ADS_FAIL (1: loads fail), CHOMP_ADS_LOAD_DELAY (seconds), CHOMP_REMOTE_CONFIG
// (file), CHOMP_DEPENDENCY_STATUS (a status name). A bad file or value logs one line and
// leaves that setting as it was.
ServiceSettings readServiceSettings(const std::string& dataDir, Log& log);

class ServicesSystem : public EngineSystem {
public:
    ServicesSystem(Engine& e, ServiceSettings s);
    ~ServicesSystem() override;
    void onFrameBegin(Engine& e) override;

    ServiceSettings& settings();
    MainThreadExecutor& executor();
    AdClient& ads();
    CloudServices& cloud();
    RemoteConfigClient& remoteConfig();
    AnalyticsClient& analytics();
    MessagingClient& messaging();
    NotificationScheduler& notifications();

    // Blocks until every client thread has finished the work that is due (work still
    // waiting out a delay is not waited for); the next frame runs what they handed to the
    // main thread. Also looks at the messages folder once.
    void waitIdle();
    // Expires once every client and every ad object of this system is gone.
    std::weak_ptr<const void> lifetime() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The engine's services, or nullptr when it has none.
ServicesSystem* servicesOf(const Engine& e);
ServicesSystem& addLocalServices(Engine& e, ServiceSettings s);

// The house ad screens' component.
void registerServiceClientComponents(ComponentRegistry& r);

}  // namespace chomp
