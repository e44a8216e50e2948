/*
 * Keeps one banner, one interstitial and one rewarded ad going on the advertising client. Creation
 * registers the controller, hands the client a callback and returns; when the client reports ready
 * on its own thread, the work is passed to the main thread, where startUp() requests all three
 * ads. From then on, closing an interstitial or rewarded ad requests its successor. Without
 * advertising services client_ stays null, and the public operations are then recorded but reach
 * no ad.
 */
#include "services/ad_controller.hpp"

#include <mutex>

#include "platform/data/fields.hpp"
#include "platform/services/services.hpp"

namespace chomp {

// Shared between the controller and its pending callbacks. Callbacks hold it weakly and reach the
// controller through self, which the destructor clears under the mutex.
struct AdController::Guard {
    std::mutex m;
    AdController* self = nullptr;
};

// Makes the ad unit identifiers settable as fields and the operations without arguments callable
// by name.
void AdController::describe(TypeBuilder<AdController>& t) {
    t.field("bannerAdUnitId", &AdController::bannerAdUnitId)
        .field("interstitialAdUnitId", &AdController::interstitialAdUnitId)
        .field("rewardedAdUnitId", &AdController::rewardedAdUnitId);
    t.action("RequestBanner", &AdController::RequestBanner)
        .action("ShowBanner", &AdController::ShowBanner)
        .action("HideBanner", &AdController::HideBanner)
        .action("DestroyBannerAd", &AdController::DestroyBannerAd)
        .action("RequestInterstitial", &AdController::RequestInterstitial)
        .action("ShowInterstitial", &AdController::ShowInterstitial)
        .action("DestroyInterstitialAd", &AdController::DestroyInterstitialAd)
        .action("CreateAndLoadRewardedAd", &AdController::CreateAndLoadRewardedAd)
        .action("ShowRewardedAd", &AdController::ShowRewardedAd);
}

AdController::~AdController() {
    // Empty when onCreate() found no advertising services.
    if (guard_) {
        std::lock_guard<std::mutex> l(guard_->m);  // waits for a handler running elsewhere
        guard_->self = nullptr;
    }
    // Tests build many engines in one process: never leave a dangling first controller.
    if (instance == this) instance = nullptr;
}

void AdController::onCreate() {
    // Set before the services are looked up, so callers can find a controller that has no client.
    // A later controller leaves the first one in place.
    if (!instance) instance = this;
    ServicesSystem* services = servicesOf(engine());
    if (!services) {
        log().warning("GoogleAdsController: no advertising client; no ads in this run");
        // Leaves before the object is marked to survive scene loads.
        return;
    }
    client_ = &services->ads();
    // Must exist before initialize(), whose callback takes a weak reference to it.
    guard_ = std::make_shared<Guard>();
    guard_->self = this;

    client_->setiOSAppPauseOnBackground(true);
    client_->setRequestConfiguration(RequestConfiguration{ChildDirectedTreatment::Unspecified});
    std::weak_ptr<Guard> weak = guard_;
    client_->initialize([weak](const InitStatus& status) {
        // The local g keeps the guard, and so its mutex, alive until the lock is released, even if
        // the controller drops its own reference meanwhile.
        if (auto g = weak.lock()) {
            std::lock_guard<std::mutex> l(g->m);
            if (g->self) g->self->HandleInitCompleteAction(status);
        }
    });
    for (const char* network : kMediationNetworks) client_->setMediationConsent(network, true);
    gameObject().setSurviveLoads(true);
}

// Called first in each operation, so requests also lists calls that then did nothing. With 64
// entries kept, the 65th pushes out the oldest.
void AdController::record(const char* operation) {
    // A record of the latest calls, not a growing history.
    if (requests.size() >= kRequestsKept) requests.erase(requests.begin());
    requests.push_back(operation);
}

// Wraps f so that it runs with the controller if that still exists and does nothing otherwise. It
// takes no lock, unlike the callback in onCreate(), so it suits work that runs on the main thread.
template <class F>
std::function<void()> AdController::whileAlive(F f) {
    std::weak_ptr<Guard> weak = guard_;
    return [weak, f] {
        if (auto g = weak.lock(); g && g->self) f(*g->self);
    };
}

void AdController::HandleInitCompleteAction(const InitStatus&) {
    // On the client's thread: no ad work here, only the hand-over to the main thread.
    client_->runOnMainThread(whileAlive([](AdController& c) { c.startUp(); }));
}

// Runs on the main thread once the client has initialised. RequestBanner() creates the banner
// object at once, so HideBanner() already has something to hide although loading goes on.
void AdController::startUp() {
    RequestBanner();
    HideBanner();  // straight after the request, before the banner has loaded
    RequestInterstitial();
    CreateAndLoadRewardedAd();
}

// ---- Banner ----------------------------------------------------------------------------

void AdController::RequestBanner() {
    record("RequestBanner");
    if (!client_) return;
    // The old banner is destroyed explicitly before its handle is replaced below.
    if (bannerView) bannerView->destroy();
    AdSize size = client_->anchoredAdaptiveBannerSize(Orientation::Portrait, AdSize::kFullWidth);
    bannerView = client_->createBanner(bannerAdUnitId, size, AdPosition::Bottom);
    // Handlers are attached before load(), so that no result of the load can be missed.
    bannerView->loaded.subscribe([this] { HandleAdLoaded(); });
    bannerView->failedToLoad.subscribe([this](const AdError& e) { HandleAdFailedToLoad(e); });
    bannerView->opening.subscribe([this] { HandleAdOpened(); });
    bannerView->closed.subscribe([this] { HandleAdClosed(); });
    bannerView->load(AdRequest{});
}

void AdController::ShowBanner() {
    record("ShowBanner");
    if (bannerView) bannerView->show();
}

void AdController::HideBanner() {
    record("HideBanner");
    if (bannerView) bannerView->hide();
}

void AdController::DestroyBannerAd() {
    record("DestroyBannerAd");
    if (bannerView) bannerView->destroy();
}

// ---- Interstitial ----------------------------------------------------------------------

void AdController::RequestInterstitial() {
    record("RequestInterstitial");
    if (!client_) return;
    if (interstitial) interstitial->destroy();
    interstitial = client_->createInterstitial(interstitialAdUnitId);
    interstitial->loaded.subscribe([this] { HandleOnAdLoaded(); });
    interstitial->failedToLoad.subscribe([this](const AdError& e) { HandleOnAdFailedToLoad(e); });
    interstitial->opening.subscribe([this] { HandleOnAdOpened(); });
    interstitial->closed.subscribe([this] { HandleOnAdClosed(); });
    interstitial->load(AdRequest{});
}

// Shows the ad only if it has finished loading. Otherwise the call is logged and dropped: it
// neither waits nor starts a new request.
void AdController::ShowInterstitial() {
    record("ShowInterstitial");
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        return;
    }
    log().info("Google Ads: Interstitial is not ready yet.");
}

void AdController::DestroyInterstitialAd() {
    record("DestroyInterstitialAd");
    if (interstitial) interstitial->destroy();
}

// ---- Rewarded ----------------------------------------------------------------------------

void AdController::CreateAndLoadRewardedAd() {
    record("CreateAndLoadRewardedAd");
    // Without a client rewardedAd stays empty, and ShowRewardedAd() then only logs.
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

void AdController::ShowRewardedAd() {
    record("ShowRewardedAd");
    if (rewardedAd && rewardedAd->isLoaded()) {
        rewardedAd->show();
        return;
    }
    log().info("Not Create And Load RewardedAd");
}

// ---- Handlers ----------------------------------------------------------------------------

void AdController::HandleAdLoaded() {}
void AdController::HandleAdFailedToLoad(const AdError&) {}
void AdController::HandleAdOpened() {}
void AdController::HandleAdClosed() {}
void AdController::HandleOnAdLoaded() {}
// Nothing is requested again here; the next attempt comes from a closed interstitial or a direct
// call.
void AdController::HandleOnAdFailedToLoad(const AdError&) {}
void AdController::HandleOnAdOpened() {}
void AdController::HandleOnAdClosed() {
    // An ad is used up once shown, so the next one starts loading as soon as this one closes.
    RequestInterstitial();
}
void AdController::HandleRewardedAdLoaded() {}
void AdController::HandleRewardedAdOpening() {}
void AdController::HandleRewardedAdFailedToShow(const AdError&) {}
void AdController::HandleUserEarnedReward(const Reward&) {
    // The game grants nothing for a reward.
}
// Keeps the cycle going for rewarded ads, whether or not a reward was earned.
void AdController::HandleRewardedAdClosed() {
    CreateAndLoadRewardedAd();
}

}  // namespace chomp
