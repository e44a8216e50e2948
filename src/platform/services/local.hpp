#pragma once
// The local clients, shared by services.cpp and their tests. Each holds the context below
// by shared pointer, and so does every ad object: an ad dropped after the services system
// (at the end of the program) finds `engine` empty and leaves the engine alone.
#include <map>
#include <memory>
#include <string>

#include "platform/services/services.hpp"

namespace chomp {

// The readers of the files the local clients take in, for their tests and fuzzing: a file of
// remote values ({"key": text, number or boolean}) and one message file. False with the
// reason when the file is refused.
bool readRemoteValues(const std::string& path, std::map<std::string, std::string>& values,
                      std::string& error);
bool readMessage(const std::string& file, MessagingMessage& m, std::string& why);

struct LocalContext {
    Engine* engine = nullptr;  // main thread only; empty once the system is gone
    std::shared_ptr<MainThreadExecutor> executor;
    std::shared_ptr<ServiceSettings> settings;
    // "[debug] WHO: text" and so on; nothing once the engine is gone. Main thread.
    void debug(const char* who, const std::string& text) const;
    void info(const char* who, const std::string& text) const;
    void warning(const char* who, const std::string& text) const;
    void error(const char* who, const std::string& text) const;
};

class LocalAdClient : public AdClient {
public:
    explicit LocalAdClient(std::shared_ptr<LocalContext> ctx);
    ~LocalAdClient() override;
    void setiOSAppPauseOnBackground(bool on) override;
    void setRequestConfiguration(const RequestConfiguration& c) override;
    void initialize(std::function<void(const InitStatus&)> onComplete) override;
    void runOnMainThread(std::function<void()> action) override;
    AdSize anchoredAdaptiveBannerSize(Orientation o, int width) override;
    std::shared_ptr<BannerAd> createBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> createRewardedAd(const std::string& adUnitId) override;
    void setMediationConsent(const std::string& network, bool granted) override;
    void waitIdle();
    void stop();
    // At a frame's start (main thread): hands the jobs whose delay has passed on the game's
    // clock to the worker and waits for them, so their results come in this frame.
    void pump(Engine& e);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

std::unique_ptr<CloudServices> makeLocalCloud(std::shared_ptr<LocalContext> ctx, Worker& w);
std::unique_ptr<RemoteConfigClient> makeLocalRemoteConfig(std::shared_ptr<LocalContext> ctx,
                                                          Worker& w);
std::unique_ptr<AnalyticsClient> makeLocalAnalytics(std::shared_ptr<LocalContext> ctx, Worker& w);

class LocalMessaging : public MessagingClient {
public:
    LocalMessaging(std::shared_ptr<LocalContext> ctx, Store& store, Worker& w);
    ~LocalMessaging() override;
    void subscribeTokenReceived(TokenHandler h) override;
    void subscribeMessageReceived(MessageHandler h) override;
    // Looks at the messages folder now (on the worker).
    void scanNow();

    struct State;

private:
    std::shared_ptr<LocalContext> ctx_;
    Store& store_;
    Worker& worker_;
    std::shared_ptr<State> state_;
    std::string token_;
    std::function<void()> scanFn_;
};

class LocalNotificationScheduler : public NotificationScheduler {
public:
    // Reads what the store holds and drops reminders already past, one line each.
    LocalNotificationScheduler(std::shared_ptr<LocalContext> ctx, Store& store, Worker& w);
    void registerNotificationChannel(const NotificationChannel& c) override;
    int32_t sendNotification(const Notification& n, const std::string& channelId) override;
    // Shows (and forgets) reminders due by `now`; main thread.
    void showDue(DateTime now);

private:
    void deliver(const ScheduledNotification& s);
    std::shared_ptr<LocalContext> ctx_;
    Store& store_;
    Worker& worker_;
    std::vector<ScheduledNotification> pending_;
};

}  // namespace chomp
