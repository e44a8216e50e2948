#pragma once
// The advertising client: banner, interstitial and rewarded ads, initialisation, consent
// and request settings. The game talks only to these interfaces; the local client
// (local_ads.cpp) shows the game's own house ads, a phone's ad SDK would implement the same.
//
// Threads: every call is made on the main thread. The client raises the initialisation
// callback on a thread of its own; ad events reach the handlers on the main thread.
// Ad objects are shared: a handler may drop the ad it is called for.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/executor.hpp"

namespace chomp {

struct AdSize {
    int width = 0;  // screen pixels
    int height = 0;
    // Asks for the whole width of the screen.
    static constexpr int kFullWidth = -1;
};

enum class AdPosition { Top, Bottom };
enum class Orientation { Portrait, Landscape };

// What an ad is asked for with: keywords and extras (the game sends them empty).
struct AdRequest {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;
};

struct AdError {
    int code = 0;
    std::string message;
};

struct Reward {
    std::string type;
    double amount = 0;
};

enum class ChildDirectedTreatment { Unspecified, Yes, No };

struct RequestConfiguration {
    ChildDirectedTreatment childDirected = ChildDirectedTreatment::Unspecified;
};

// Each ad network's adapter and whether it started.
struct InitStatus {
    std::map<std::string, bool> adapters;
};

class BannerAd {
public:
    virtual ~BannerAd() = default;
    Signal<> loaded;
    Signal<const AdError&> failedToLoad;
    Signal<> opening;
    Signal<> closed;
    virtual void load(const AdRequest& r) = 0;
    virtual void show() = 0;  // shown once it has loaded
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual bool isLoaded() const = 0;
    virtual bool isVisible() const = 0;  // on screen now
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    Signal<> loaded;
    Signal<const AdError&> failedToLoad;
    Signal<> opening;
    Signal<> closed;
    virtual void load(const AdRequest& r) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;  // does nothing unless loaded; returns at once
    virtual void destroy() = 0;
    virtual bool isShowing() const = 0;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    Signal<> loaded;
    Signal<const AdError&> failedToLoad;
    Signal<> opening;
    Signal<const AdError&> failedToShow;
    Signal<const Reward&> userEarnedReward;
    Signal<> closed;
    virtual void load(const AdRequest& r) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual bool isShowing() const = 0;
};

class AdClient {
public:
    virtual ~AdClient() = default;
    // On iOS the app pauses while an ad is on screen when this is on; elsewhere recorded.
    virtual void setiOSAppPauseOnBackground(bool on) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& c) = 0;
    // Starts the client; onComplete is called once, on a thread of the client's.
    virtual void initialize(std::function<void(const InitStatus&)> onComplete) = 0;
    // From any thread: runs the action on the main thread during the next frame.
    virtual void runOnMainThread(std::function<void()> action) = 0;
    // The anchored adaptive banner size for that orientation and width (kFullWidth: the
    // screen's).
    virtual AdSize anchoredAdaptiveBannerSize(Orientation o, int width) = 0;
    virtual std::shared_ptr<BannerAd> createBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedAd> createRewardedAd(const std::string& adUnitId) = 0;
    // Consent for a mediation network, by the network's name.
    virtual void setMediationConsent(const std::string& network, bool granted) = 0;
};

}  // namespace chomp
