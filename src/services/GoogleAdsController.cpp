/*
 * Creates, loads and shows three kinds of ad through the advertising client. onCreate starts the
 * client, whose completion call arrives on another thread; HandleInitCompleteAction passes it to
 * the main thread, where startUp makes the first requests. From then on a closed interstitial or
 * rewarded ad requests its own successor. Without a client the public operations still record
 * their names but create no ads. The guard, shared with the callbacks by weak pointer, tells them
 * whether the controller still exists.
 */
#include "services/GoogleAdsController.hpp"

#include <mutex>

#include "platform/data/fields.hpp"
#include "platform/services/services.hpp"

namespace chomp {

// The mutex orders the destructor against the completion call from the client's thread; self
// becomes null once the controller is going.
struct GoogleAdsController::Guard {
    std::mutex m;
    GoogleAdsController* self = nullptr;
};

void GoogleAdsController::describe(TypeBuilder<GoogleAdsController>& t) {
    t.field("bannerAdUnitId", &GoogleAdsController::bannerAdUnitId)
        .field("interstitialAdUnitId", &GoogleAdsController::interstitialAdUnitId)
        .field("rewardedAdUnitId", &GoogleAdsController::rewardedAdUnitId);
    t.action("RequestBanner", &GoogleAdsController::RequestBanner)
        .action("ShowBanner", &GoogleAdsController::ShowBanner)
        .action("HideBanner", &GoogleAdsController::HideBanner)
        .action("DestroyBannerAd", &GoogleAdsController::DestroyBannerAd)
        .action("RequestInterstitial", &GoogleAdsController::RequestInterstitial)
        .action("ShowInterstitial", &GoogleAdsController::ShowInterstitial)
        .action("DestroyInterstitialAd", &GoogleAdsController::DestroyInterstitialAd)
        .action("CreateAndLoadRewardedAd", &GoogleAdsController::CreateAndLoadRewardedAd)
        .action("ShowRewardedAd", &GoogleAdsController::ShowRewardedAd);
}

GoogleAdsController::~GoogleAdsController() {
    // There is no guard if onCreate never ran or found no services.
    if (guard_) {
        std::lock_guard<std::mutex> l(guard_->m);  // waits for a handler running elsewhere
        guard_->self = nullptr;
    }
    // Tests build many engines in one process: never leave a dangling first controller.
    if (instance == this) instance = nullptr;
}

void GoogleAdsController::onCreate() {
    // Set before the services are looked up, so callers find a controller even in a run without
    // ads.
    if (!instance) instance = this;
    ServicesSystem* services = servicesOf(engine());
    if (!services) {
        log().warning("GoogleAdsController: no advertising client; no ads in this run");
        return;
    }
    client_ = &services->ads();
    guard_ = std::make_shared<Guard>();
    // Has to be filled in before initialize hands out the weak pointer, since the completion call
    // may come at any time and does nothing when self is null.
    guard_->self = this;

    client_->setiOSAppPauseOnBackground(true);
    client_->setRequestConfiguration(RequestConfiguration{ChildDirectedTreatment::Unspecified});
    std::weak_ptr<Guard> weak = guard_;
    client_->initialize([weak](const InitStatus& status) {
        if (auto g = weak.lock()) {
            // Held for the whole handler, so the controller cannot be destroyed halfway through
            // it.
            std::lock_guard<std::mutex> l(g->m);
            if (g->self) g->self->HandleInitCompleteAction(status);
        }
    });
    for (const char* network : kMediationNetworks) client_->setMediationConsent(network, true);
    gameObject().setSurviveLoads(true);
}

void GoogleAdsController::record(const char* operation) {
    // A record of the latest calls, not a growing history.
    if (requests.size() >= kRequestsKept) requests.erase(requests.begin());
    requests.push_back(operation);
}

template <class F>
std::function<void()> GoogleAdsController::whileAlive(F f) {
    // The closure does not take the mutex. HandleInitCompleteAction runs with it held, and a
    // std::mutex must not be locked twice by one thread, so locking here would hang if the
    // hand-over ever ran the closure at once.
    std::weak_ptr<Guard> weak = guard_;
    return [weak, f] {
        if (auto g = weak.lock(); g && g->self) f(*g->self);
    };
}

void GoogleAdsController::HandleInitCompleteAction(const InitStatus&) {
    // On the client's thread: no ad work here, only the hand-over to the main thread.
    client_->runOnMainThread(whileAlive([](GoogleAdsController& c) { c.startUp(); }));
}

// Runs on the main thread after initialisation and leaves four names in requests, in the order of
// these calls.
void GoogleAdsController::startUp() {
    RequestBanner();
    HideBanner();  // straight after the request, before the banner has loaded
    RequestInterstitial();
    CreateAndLoadRewardedAd();
}

// ---- Banner ----------------------------------------------------------------------------

void GoogleAdsController::RequestBanner() {
    // Recorded before the client is tested, so the list shows what was asked for even when no ad
    // can be made.
    record("RequestBanner");
    if (!client_) return;
    // The old banner is destroyed before its pointer is overwritten; afterwards nothing here could
    // reach it.
    if (bannerView) bannerView->destroy();
    AdSize size = client_->anchoredAdaptiveBannerSize(Orientation::Portrait, AdSize::kFullWidth);
    bannerView = client_->createBanner(bannerAdUnitId, size, AdPosition::Bottom);
    // Handlers are attached before load, so an event raised during loading already finds them.
    bannerView->loaded.subscribe([this] { HandleAdLoaded(); });
    bannerView->failedToLoad.subscribe([this](const AdError& e) { HandleAdFailedToLoad(e); });
    bannerView->opening.subscribe([this] { HandleAdOpened(); });
    bannerView->closed.subscribe([this] { HandleAdClosed(); });
    bannerView->load(AdRequest{});
}

void GoogleAdsController::ShowBanner() {
    record("ShowBanner");
    // Before startUp has run there is no banner, and the call is only recorded.
    if (bannerView) bannerView->show();
}

void GoogleAdsController::HideBanner() {
    record("HideBanner");
    if (bannerView) bannerView->hide();
}

void GoogleAdsController::DestroyBannerAd() {
    record("DestroyBannerAd");
    if (bannerView) bannerView->destroy();
}

// ---- Interstitial ----------------------------------------------------------------------

void GoogleAdsController::RequestInterstitial() {
    record("RequestInterstitial");
    if (!client_) return;
    // At most one interstitial is held, so a new request gives up the previous one, shown or not.
    if (interstitial) interstitial->destroy();
    interstitial = client_->createInterstitial(interstitialAdUnitId);
    interstitial->loaded.subscribe([this] { HandleOnAdLoaded(); });
    interstitial->failedToLoad.subscribe([this](const AdError& e) { HandleOnAdFailedToLoad(e); });
    interstitial->opening.subscribe([this] { HandleOnAdOpened(); });
    interstitial->closed.subscribe([this] { HandleOnAdClosed(); });
    interstitial->load(AdRequest{});
}

void GoogleAdsController::ShowInterstitial() {
    record("ShowInterstitial");
    // Both tests are needed: the pointer is null before the first request, and a requested ad
    // takes time to load. Otherwise the call just logs and does not wait or show the ad later.
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        return;
    }
    log().info("Google Ads: Interstitial is not ready yet.");
}

void GoogleAdsController::DestroyInterstitialAd() {
    record("DestroyInterstitialAd");
    if (interstitial) interstitial->destroy();
}

// ---- Rewarded ----------------------------------------------------------------------------

void GoogleAdsController::CreateAndLoadRewardedAd() {
    record("CreateAndLoadRewardedAd");
    if (!client_) return;
    // The previous one is simply dropped.
    rewardedAd = client_->createRewardedAd(rewardedAdUnitId);
    rewardedAd->loaded.subscribe([this] { HandleRewardedAdLoaded(); });
    rewardedAd->opening.subscribe([this] { HandleRewardedAdOpening(); });
    rewardedAd->failedToShow.subscribe(
        [this](const AdError& e) { HandleRewardedAdFailedToShow(e); });
    rewardedAd->userEarnedReward.subscribe([this](const Reward& r) { HandleUserEarnedReward(r); });
    rewardedAd->closed.subscribe([this] { HandleRewardedAdClosed(); });
    rewardedAd->load(AdRequest{});
}

void GoogleAdsController::ShowRewardedAd() {
    record("ShowRewardedAd");
    // Same rule as for the interstitial: an ad not yet loaded gives a log line and nothing is
    // queued.
    if (rewardedAd && rewardedAd->isLoaded()) {
        rewardedAd->show();
        return;
    }
    log().info("Not Create And Load RewardedAd");
}

// ---- Handlers ----------------------------------------------------------------------------

void GoogleAdsController::HandleAdLoaded() {}
void GoogleAdsController::HandleAdFailedToLoad(const AdError&) {}
void GoogleAdsController::HandleAdOpened() {}
void GoogleAdsController::HandleAdClosed() {}
void GoogleAdsController::HandleOnAdLoaded() {}
void GoogleAdsController::HandleOnAdFailedToLoad(const AdError&) {}
void GoogleAdsController::HandleOnAdOpened() {}
// An interstitial is used up by being shown, so closing it starts loading the one for the next
// ShowInterstitial.
void GoogleAdsController::HandleOnAdClosed() {
    RequestInterstitial();
}
void GoogleAdsController::HandleRewardedAdLoaded() {}
void GoogleAdsController::HandleRewardedAdOpening() {}
void GoogleAdsController::HandleRewardedAdFailedToShow(const AdError&) {}
void GoogleAdsController::HandleUserEarnedReward(const Reward&) {
    // The game grants nothing for a reward.
}
// A rewarded ad also serves for one showing; its replacement is requested as soon as it closes.
void GoogleAdsController::HandleRewardedAdClosed() {
    CreateAndLoadRewardedAd();
}

}  // namespace chomp
