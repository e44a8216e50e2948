#pragma once
// Placeholder for the advertising controller: the real one (banner, interstitial and
// rewarded ads on the advertising client) goes here. Until then it only logs, and nothing
// creates one, so `instance` stays empty and every caller skips its advertising calls.
#include "platform/core/engine.hpp"

namespace chomp {

class GoogleAdsController : public Component {
    CHOMP_COMPONENT(GoogleAdsController)
public:
    // The first controller created; callers test it before every call.
    static inline GoogleAdsController* instance = nullptr;

    ~GoogleAdsController() override;
    void onCreate() override;

    // No ad is ever loaded yet: logs the not-ready line.
    void ShowInterstitial();
    // No banner exists yet: logs that it was asked.
    void HideBanner();
};

}  // namespace chomp
