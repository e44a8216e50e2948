#pragma once
// Placeholder for the advertising controller: the real one (banner, interstitial and
// rewarded ads on the advertising client) goes here. Until then it behaves as the real one
// does before any ad exists, and nothing creates one, so `instance` stays empty and every
// caller skips its advertising calls.
#include <string>
#include <vector>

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
    // No banner exists yet: nothing to hide, and nothing is logged.
    void HideBanner();

    // The operations asked of the controller, in order ("HideBanner", "ShowInterstitial"),
    // so callers can be checked while there is no advertising client to ask instead.
    std::vector<std::string> requests;
};

}  // namespace chomp
