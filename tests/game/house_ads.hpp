#pragma once
// House ads for the game's tests: an advertising controller whose interstitial has loaded,
// the full-screen ad when one is up, and a press of the phone's Back key.
#include "app/harness.hpp"
#include "platform/input/input.hpp"
#include "platform/services/services.hpp"
#include "services/ad_controller.hpp"

namespace chomp::test {

inline AdController* loadedAds(Harness& h) {
    ServiceSettings& s = servicesOf(h.engine)->settings();
    s.adInitDelay = s.adLoadDelay = 0;
    h.loadJson(R"({"objects": [{"name": "Ads", "template": "services/GoogleAdsController"}]})",
               "ads.json");
    for (int i = 0; i < 2; ++i) {
        servicesOf(h.engine)->waitIdle();
        h.frames(1);
    }
    return AdController::instance;
}

inline GameObject* fullScreenAd(Engine& e) {
    for (GameObject* r : e.roots())
        if (r->name() == "HouseAdInterstitial") return r;
    return nullptr;
}

inline void pressBack(Harness& h) {
    h.input->keyDown(Key::Back);
    h.frames(1);
    h.input->keyUp(Key::Back);
    h.frames(1);
}

}  // namespace chomp::test
