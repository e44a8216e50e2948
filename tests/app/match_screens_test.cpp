// A match on the real game scene, rendered offscreen at the moments a player sees most: the
// last ten seconds, the pause overlay, both results screens, and an interstitial over the
// results screen. Set CHOMP_SHOTS=DIR to keep the pictures.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "app/harness.hpp"
#include "match/match_manager.hpp"
#include "match/results_board.hpp"
#include "platform/app/window.hpp"
#include "platform/render/picture_io.hpp"
#include "platform/services/services.hpp"
#include "platform/ui/ui.hpp"
#include "player/player.hpp"
#include "services/ad_controller.hpp"

namespace chomp {
namespace {

namespace fs = std::filesystem;

struct MatchScreens : ::testing::Test {
    Harness h;
    std::unique_ptr<Window> window;
    fs::path dir;

    MatchScreens() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const char* keep = std::getenv("CHOMP_SHOTS");
        dir = keep ? fs::path(keep) : fs::path(h.dataDir());
        fs::create_directories(dir);
        h.engine.setFlag("autopilot", true);
        window = openWindow(h.engine, WindowOptions{540, 960, false, "Chomp test"});
    }

    MatchManager& manager() {
        return *h.engine.findWithTag("gameManage")->getComponent<MatchManager>();
    }
    Player& player() { return *h.engine.findWithTag("Player")->getComponent<Player>(); }
    void press(const char* action) { ASSERT_TRUE(manager().type().invoke(manager(), action)); }

    // Renders the current frame and returns it.
    PicturePtr shot(const std::string& name) {
        window->present(h.engine);
        fs::path png = dir / (name + ".png");
        EXPECT_TRUE(window->screenshot(png.string()));
        return decodePng(png.string());
    }

    // Share of the picture's pixels that differ from another picture by a clear margin.
    static double changed(const Picture& a, const Picture& b) {
        size_t n = 0;
        for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
            int d = std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                    std::abs(a.rgba[i + 2] - b.rgba[i + 2]);
            n += d > 60;
        }
        return double(n) / double(a.rgba.size() / 4);
    }

    std::string title() {
        GameObject* ui = manager().gameOverUI.get();
        auto* r = ui ? ui->getComponentInChildren<ResultsBoard>() : nullptr;
        return r && r->LevelComplete_Txt ? r->LevelComplete_Txt->text : "";
    }
    bool nextShown() {
        auto* r = manager().gameOverUI->getComponentInChildren<ResultsBoard>();
        return r && r->Next_Btn && r->Next_Btn->activeInHierarchy();
    }
};

TEST_F(MatchScreens, LastSecondsPauseAndBothResults) {
    if (!window) GTEST_SKIP() << "no offscreen OpenGL on this machine";
    h.loadScene("game");  // stage 0: a 45 s match
    h.run(36);
    ASSERT_FALSE(manager().isEndGame);
    ASSERT_TRUE(manager().timeLastUI && manager().timeLastUI->activeInHierarchy());
    auto last = shot("last-seconds");
    ASSERT_TRUE(last);

    press("pauseBtn");
    EXPECT_EQ(h.engine.time().timeScale, 0.0f);
    h.frames(2);
    auto paused = shot("pause");
    EXPECT_TRUE(manager().pauseUI->activeInHierarchy());
    EXPECT_GT(changed(*last, *paused), 0.2) << "the overlay covers the match";
    press("resumPauseBtn");
    EXPECT_EQ(h.engine.time().timeScale, 1.0f);

    // Make sure the player leads when the clock runs out.
    player().score = 1000000;
    h.run(12);
    ASSERT_TRUE(manager().isEndGame);
    EXPECT_EQ(title(), "Level Complete");
    EXPECT_TRUE(nextShown());
    auto won = shot("level-complete");
    EXPECT_GT(changed(*paused, *won), 0.2);

    press("btnRestart");
    h.frames(2);
    ASSERT_FALSE(manager().isEndGame);
    h.run(5);
    player().TakeDamgePlayer(1000);
    h.run(1);
    ASSERT_TRUE(manager().isEndGame);
    EXPECT_EQ(title(), "Level Failed");
    EXPECT_FALSE(nextShown());
    auto lost = shot("level-failed");
    EXPECT_GT(changed(*won, *lost), 0.0005) << "the title and the Next button differ";
}

// The end of a match with an interstitial loaded: it covers the results screen, the close
// button comes after a moment, and closing it leaves the results screen in view.
TEST_F(MatchScreens, InterstitialOverTheResultsScreenClosesWithItsButton) {
    if (!window) GTEST_SKIP() << "no offscreen OpenGL on this machine";
    ServiceSettings& s = servicesOf(h.engine)->settings();
    s.adInitDelay = s.adLoadDelay = 0;
    h.loadJson(R"({"objects": [{"name": "Ads", "template": "services/GoogleAdsController"}]})",
               "first.json");
    for (int i = 0; i < 2; ++i) {
        servicesOf(h.engine)->waitIdle();
        h.frames(1);
    }
    ASSERT_TRUE(AdController::instance && AdController::instance->interstitial &&
                AdController::instance->interstitial->isLoaded());
    h.loadScene("game");
    h.run(46);
    ASSERT_TRUE(manager().isEndGame);
    auto findAd = [&]() -> GameObject* {
        for (GameObject* r : h.engine.roots())
            if (r->name() == "HouseAdInterstitial") return r;
        return nullptr;
    };
    GameObject* ad = findAd();
    ASSERT_NE(ad, nullptr);
    GameObject* close = ad->findChild("Close");
    h.run(1.6);
    ASSERT_TRUE(close->activeSelf()) << "offered by now";
    auto covered = shot("interstitial");
    ASSERT_TRUE(covered);
    auto px = [&](const Picture& p, int x, int y) {  // y from the top
        const uint8_t* c = &p.rgba[(size_t(y) * p.width + x) * 4];
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    auto white = px(*covered, 485, 25);  // the close button, top right, above its X
    EXPECT_GT(std::min({white[0], white[1], white[2]}), 220);
    auto blue = px(*covered, 270, 300);  // the glow behind the character
    EXPECT_GT(blue[2], blue[0] + 60);

    close->getComponent<Button>()->click();
    h.frames(2);
    EXPECT_EQ(findAd(), nullptr);
    EXPECT_TRUE(manager().gameOverUI->activeInHierarchy());
    auto results = shot("after-interstitial");
    EXPECT_GT(changed(*covered, *results), 0.3) << "the results screen is in view again";
}

}  // namespace
}  // namespace chomp
