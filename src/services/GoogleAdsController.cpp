#include "services/GoogleAdsController.hpp"

namespace chomp {

void GoogleAdsController::onCreate() {
    if (!instance) instance = this;
}

GoogleAdsController::~GoogleAdsController() {
    // The real controller lives as long as the app; this one must not leave a dangling
    // pointer when its engine goes (tests build many engines in one process).
    if (instance == this) instance = nullptr;
}

void GoogleAdsController::ShowInterstitial() {
    requests.push_back("ShowInterstitial");
    log().info("Google Ads: Interstitial is not ready yet.");
}

void GoogleAdsController::HideBanner() {
    requests.push_back("HideBanner");
}

}  // namespace chomp
