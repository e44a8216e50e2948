#pragma once
// The game's one point of contact with the advertising client: initialises it once, keeps
// a (hidden) banner, an interstitial and a rewarded ad loaded, and shows the interstitial
// when the menu and the match ask. Callers reach it through `instance` and test it first.
//
// Put it on a root object of the first scene; it marks that object to survive scene
// loads (template: services/GoogleAdsController). The three ad unit identifiers are its
// fields. A second controller (the scene loaded again) initialises the client and keeps
// ads of its own, while `instance` stays the first one.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/services/ads.hpp"

namespace chomp {

class AdController : public Component {
    CHOMP_COMPONENT(AdController, "GoogleAdsController")
public:
    // The first controller created; set once, and emptied only when that controller goes
    // with its engine at the end of the program.
    static inline AdController* instance = nullptr;

    std::shared_ptr<BannerAd> bannerView;
    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<RewardedAd> rewardedAd;

    // Settings: the ad unit identifiers of the app's account.
    std::string bannerAdUnitId = "house-banner";
    std::string interstitialAdUnitId = "house-interstitial";
    std::string rewardedAdUnitId = "house-rewarded";

    // The latest operations asked of this controller, in order ("HideBanner",
    // "ShowInterstitial", ...; the last kRequestsKept), for diagnostics and tests.
    std::vector<std::string> requests;
    static constexpr size_t kRequestsKept = 64;

    static void describe(TypeBuilder<AdController>& t);
    ~AdController() override;
    void onCreate() override;

    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBannerAd();
    void RequestInterstitial();
    void ShowInterstitial();
    void DestroyInterstitialAd();
    void CreateAndLoadRewardedAd();
    void ShowRewardedAd();

    // Called by the client on a thread of its own: queues the start-up on the main thread.
    void HandleInitCompleteAction(const InitStatus& initstatus);

    // Ad event handlers.
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const AdError& e);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const AdError& e);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const AdError& e);
    void HandleUserEarnedReward(const Reward& r);
    void HandleRewardedAdClosed();

    // The two mediation networks granted consent at creation.
    static constexpr const char* kMediationNetworks[2] = {"mediationA", "mediationB"};

private:
    // Lets handlers called on the client's thread, or after this controller has gone,
    // find it (or find it gone) safely.
    struct Guard;
    std::shared_ptr<Guard> guard_;
    AdClient* client_ = nullptr;
    template <class F>
    std::function<void()> whileAlive(F f);
    void startUp();
    void record(const char* operation);
};

}  // namespace chomp
