// The advertising controller, the cloud component and the reminder, on real local clients.
// Client threads are driven deterministically: settle() waits until every worker has
// finished what it was given, then steps the frame that delivers it.
#include "platform/services/services.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/harness.hpp"
#include "match/match_manager.hpp"
#include "platform/core/wall_clock.hpp"
#include "platform/ui/ui.hpp"
#include "services/ad_controller.hpp"
#include "services/cloud_connection.hpp"
#include "services/reminder_scheduler.hpp"
#include "state_of.hpp"
#include "store/temp_dir.hpp"

namespace chomp {
namespace {

namespace fs = std::filesystem;
using chomp::test::TempDir;

const std::string kMatchAssets = std::string(CHOMP_TEST_DATA) + "/game/match_assets";
const std::string kNotReady = "Google Ads: Interstitial is not ready yet.";

// A harness whose ad client starts and loads without delay unless a test says otherwise.
struct Services : ::testing::Test {
    static HarnessOptions options(const std::string& assets = {}, const std::string& data = {}) {
        HarnessOptions o;
        o.assetsDir = assets;
        o.dataDir = data;
        return o;
    }
    explicit Services(HarnessOptions o = options()) : h(std::move(o)) {
        settings().adInitDelay = 0;
        settings().adLoadDelay = 0;
    }
    Harness h;
    ServicesSystem& services() { return *servicesOf(h.engine); }
    ServiceSettings& settings() { return services().settings(); }

    void settle(int rounds = 3) {
        for (int i = 0; i < rounds; ++i) {
            services().waitIdle();
            h.frames(1);
        }
    }
    // The controller as the first scene holds it (a copy of its template).
    AdController* addController() {
        size_t before = h.engine.objectCount();
        h.loadJson(R"({"objects": [{"name": "Ads", "template": "services/GoogleAdsController"}]})",
                   "ads.json");
        EXPECT_GT(h.engine.objectCount(), before);
        AdController* last = nullptr;
        h.engine.forEachOfType<AdController>([&](AdController& c) {
            if (c.isActiveAndEnabled()) last = &c;  // not the template's own
        });
        return last;
    }
    AdController* addControllerInCode() {
        GameObject* o = h.engine.createObject("Ads");
        return o->addComponent<AdController>();
    }
    std::vector<std::string> infoLines(const std::string& prefix = {}) const {
        std::vector<std::string> out;
        for (auto& l : h.log.lines())
            if (l.level != LogLevel::Debug && l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
        return out;
    }
    int count(const std::string& text) const {
        int n = 0;
        for (auto& l : h.log.lines()) n += l.text == text ? 1 : 0;
        return n;
    }
    GameObject* root(const std::string& name) const {
        for (GameObject* r : h.engine.roots())
            if (r->name() == name) return r;
        return nullptr;
    }
    // A tap through the input, as a finger gives it: down in one frame, up in the next.
    void tap(Vec2 p) {
        h.input->pointerDown(p);
        h.frames(1);
        h.input->pointerUp(p);
        h.frames(1);
    }
    Vec2 centreOf(GameObject* o) {
        Vec4 r = o->getComponent<RectLayout>()->screenRect();
        return {r.x + r.z / 2, r.y + r.w / 2};
    }
    std::vector<Store::Entry> storeEntries() { return h.store().entries(); }
};

bool sameEntries(const std::vector<Store::Entry>& a, const std::vector<Store::Entry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].isInt != b[i].isInt || a[i].intValue != b[i].intValue ||
            a[i].stringValue != b[i].stringValue)
            return false;
    return true;
}

// ---- Advertising controller ------------------------------------------------------------

TEST_F(Services, ControllerStartsTheClientInOrderAndKeepsThreeAdsLoaded) {
    AdController* ads = addController();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(AdController::instance, ads);
    EXPECT_TRUE(ads->gameObject().surviveLoads());
    EXPECT_FALSE(ads->bannerView || ads->interstitial || ads->rewardedAd);
    // Creation: the client's calls in the given order, each recorded at debug level.
    std::vector<std::string> calls;
    for (auto& l : h.log.lines())
        if (l.level == LogLevel::Debug && l.text.rfind("Ads client: ", 0) == 0)
            calls.push_back(l.text.substr(12));
    const std::vector<std::string> creation = {
        "iOS pause on background on (no effect on this platform)",
        "request configuration: child-directed treatment unspecified", "initialising",
        "consent for mediationA granted", "consent for mediationB granted"};
    EXPECT_EQ(calls, creation);

    settle(1);  // the client has started and handed the start-up to the main thread
    ASSERT_TRUE(ads->bannerView && ads->interstitial && ads->rewardedAd);
    EXPECT_TRUE(h.log.contains("Ads client: running an action on the main thread"));
    EXPECT_EQ(std::vector<std::string>(ads->requests.begin(), ads->requests.begin() + 4),
              (std::vector<std::string>{"RequestBanner", "HideBanner", "RequestInterstitial",
                                        "CreateAndLoadRewardedAd"}));
    settle(1);
    EXPECT_TRUE(ads->interstitial->isLoaded());
    EXPECT_TRUE(ads->rewardedAd->isLoaded());
    EXPECT_TRUE(ads->bannerView->isLoaded());
    EXPECT_FALSE(ads->bannerView->isVisible()) << "hidden before it loaded, so never shown";
    EXPECT_EQ(root("HouseAdBanner"), nullptr);

    // Shown on request: a strip across the bottom, drawn above the game.
    ads->ShowBanner();
    GameObject* strip = root("HouseAdBanner");
    ASSERT_NE(strip, nullptr);
    Vec4 r = strip->findChild("Strip")->getComponent<RectLayout>()->screenRect();
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.z, h.input->screenSize().x);
    ads->HideBanner();
    h.frames(1);
    EXPECT_EQ(root("HouseAdBanner"), nullptr);
}

// Every advertising call of the match reaches the controller; before the client has
// started, and after it has started but before anything loaded, the buttons log the
// not-ready line where they show an interstitial, and their scene loads all the same.
TEST(ServicesMatch, ButtonsBeforeStartAndBeforeAnyLoadStillLoadTheirScenes) {
    struct Case {
        const char* action;
        bool shows;
        const char* scene;
    };
    const Case cases[] = {{"btnRestart", false, "match_game"},
                          {"btnNext", false, "match_game"},
                          {"btnMain", false, "main"},
                          {"pauseBtn", true, "match_game"},
                          {"resumPauseBtn", false, "match_game"},
                          {"shopBtn", true, "shop"},
                          {"shopNoAdsBtn", false, "shop"}};
    for (bool started : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.action) + (started ? ", started" : ", not started"));
            Harness h(Services::options(kMatchAssets));
            ServiceSettings& s = servicesOf(h.engine)->settings();
            s.adInitDelay = started ? 0 : 3600;  // an hour: not started in this test
            s.adLoadDelay = 3600;
            GameObject* o = h.engine.createObject("Ads");
            auto* ads = o->addComponent<AdController>();
            if (started) {
                servicesOf(h.engine)->waitIdle();  // started; the loads wait out their hour
                h.frames(1);
                ASSERT_TRUE(ads->interstitial);
                ASSERT_FALSE(ads->interstitial->isLoaded());
            }
            h.loadScene("match_game");
            h.frames(1);
            h.log.clear();
            auto& gm = *h.engine.findWithTag("gameManage")->getComponent<MatchManager>();
            ASSERT_TRUE(gm.type().invoke(gm, c.action));
            EXPECT_EQ(h.log.contains(kNotReady), c.shows);
            h.frames(1);
            EXPECT_EQ(h.engine.sceneName(), c.scene);
            EXPECT_EQ(AdController::instance, ads) << "the controller survived the load";
        }
    }
}

TEST_F(Services, ClosingAnInterstitialRequestsTheNextAtOnce) {
    AdController* ads = addController();
    settle(2);
    ASSERT_TRUE(ads->interstitial->isLoaded());
    auto first = ads->interstitial;
    ads->ShowInterstitial();
    EXPECT_FALSE(h.log.contains(kNotReady));
    GameObject* screen = root("HouseAdInterstitial");
    ASSERT_NE(screen, nullptr);
    EXPECT_GT(screen->getComponent<Canvas>()->sortOrder, 1000);
    GameObject* close = screen->findChild("Close");
    EXPECT_FALSE(close->activeSelf()) << "no close button at first";
    h.run(1.0);
    EXPECT_FALSE(close->activeSelf());
    h.run(0.6);
    ASSERT_TRUE(close->activeSelf()) << "offered after a second and a half";

    settings().adLoadDelay = 3600;  // the next one will not load within this test
    tap(centreOf(close));
    EXPECT_EQ(root("HouseAdInterstitial"), nullptr);
    ASSERT_NE(ads->interstitial, first) << "a fresh interstitial replaced the closed one";
    EXPECT_FALSE(ads->interstitial->isLoaded());
    ads->ShowInterstitial();
    EXPECT_EQ(count(kNotReady), 1) << "the next one has not loaded yet";

    settings().adLoadDelay = 0;
    ads->RequestInterstitial();  // as the closed handler does, with a quick load this time
    settle(1);
    h.log.clear();
    ads->ShowInterstitial();
    EXPECT_FALSE(h.log.contains(kNotReady));
    EXPECT_NE(root("HouseAdInterstitial"), nullptr);
}

TEST_F(Services, AFailedLoadIsNotRetried) {
    settings().adLoadFails = true;
    AdController* ads = addController();
    settle(3);
    auto failed = ads->interstitial;
    ASSERT_TRUE(failed);
    EXPECT_TRUE(h.log.contains("Ads client: interstitial failed to load: no fill"));
    settings().adLoadFails = false;  // loads would work now, but nothing asks again
    for (int i = 0; i < 3; ++i) {
        ads->ShowInterstitial();
        settle(1);
    }
    EXPECT_EQ(count(kNotReady), 3);
    EXPECT_EQ(ads->interstitial, failed);
    EXPECT_EQ(count("Ads client: interstitial loading"), 1);
}

TEST_F(Services, ARewardChangesNothingSaved) {
    h.store().setInt("CoinGame", 7);
    AdController* ads = addController();
    settle(2);
    ASSERT_TRUE(ads->rewardedAd->isLoaded());
    auto before = storeEntries();
    auto watched = ads->rewardedAd;
    ads->ShowRewardedAd();
    GameObject* screen = root("HouseAdRewarded");
    ASSERT_NE(screen, nullptr);
    h.run(2.0);
    EXPECT_TRUE(h.log.contains("Ads client: rewarded ad: reward earned"));
    tap(centreOf(screen->findChild("Close")));
    EXPECT_EQ(root("HouseAdRewarded"), nullptr);
    EXPECT_NE(ads->rewardedAd, watched) << "a fresh rewarded ad after the close";
    settle(1);
    EXPECT_TRUE(sameEntries(storeEntries(), before));
    // Not loaded: the line, and nothing shown.
    ads->rewardedAd.reset();
    ads->ShowRewardedAd();
    EXPECT_TRUE(h.log.contains("Not Create And Load RewardedAd"));
}

// While an interstitial covers the results screen, a tap there reaches no button of the
// game; once it is closed, the same tap does.
TEST(ServicesMatch, AnInterstitialOverTheResultsScreenTakesTheTouches) {
    Harness h(Services::options(kMatchAssets));
    ServiceSettings& s = servicesOf(h.engine)->settings();
    s.adInitDelay = s.adLoadDelay = 0;
    auto* ads = h.engine.createObject("Ads")->addComponent<AdController>();
    for (int i = 0; i < 2; ++i) {
        servicesOf(h.engine)->waitIdle();
        h.frames(1);
    }
    ASSERT_TRUE(ads->interstitial->isLoaded());
    h.loadScene("match_game");
    h.frames(1);
    auto& gm = *h.engine.findWithTag("gameManage")->getComponent<MatchManager>();
    h.clock.advance(gm.timeGame);
    h.frames(1);  // the clock ran out: gameOver shows the ad and the results screen
    ASSERT_TRUE(gm.gameOverUI->activeSelf());
    GameObject* screen = nullptr;
    for (GameObject* r : h.engine.roots())
        if (r->name() == "HouseAdInterstitial") screen = r;
    ASSERT_NE(screen, nullptr);

    auto tap = [&](Vec2 p) {
        h.input->pointerDown(p);
        h.frames(1);
        h.input->pointerUp(p);
        h.frames(1);
    };
    Vec2 middle = h.input->screenSize() / 2.0f;
    tap(middle);  // lands on the ad's backdrop
    EXPECT_EQ(h.engine.sceneName(), "match_game");
    h.run(2.0);
    GameObject* close = screen->findChild("Close");
    Vec4 r = close->getComponent<RectLayout>()->screenRect();
    tap({r.x + r.z / 2, r.y + r.w / 2});
    h.frames(1);
    EXPECT_EQ(h.engine.sceneName(), "match_game");
    tap(middle);  // now the game's topmost button there takes it and loads its scene
    EXPECT_NE(h.engine.sceneName(), "match_game");
}

TEST(ServicesLifetime, ASecondControllerKeepsItsOwnAdsAndAllGoAtTheEnd) {
    std::weak_ptr<const void> clients;
    {
        auto h = std::make_unique<Harness>();
        ServicesSystem& sv = *servicesOf(h->engine);
        sv.settings().adInitDelay = sv.settings().adLoadDelay = 0;
        clients = sv.lifetime();
        // The scene holding the controller, loaded twice.
        const char* scene =
            R"({"objects": [{"name": "Ads", "template": "services/GoogleAdsController"}]})";
        h->loadJson(scene, "first.json");
        h->loadJson(scene, "first.json");
        std::vector<AdController*> all;
        h->engine.forEachOfType<AdController>([&](AdController& c) {
            if (c.isActiveAndEnabled()) all.push_back(&c);
        });
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(AdController::instance, all[0]);
        for (int i = 0; i < 3; ++i) {
            sv.waitIdle();
            h->frames(1);
        }
        int inits = 0;
        for (auto& l : h->log.lines()) inits += l.text == "Ads client: initialising" ? 1 : 0;
        EXPECT_EQ(inits, 2);
        EXPECT_NE(all[0]->interstitial, all[1]->interstitial);
        EXPECT_TRUE(all[1]->interstitial->isLoaded());
        // Both survive a scene load; callers keep using the first.
        h->loadJson(R"({"objects": []})", "other.json");
        h->frames(1);
        std::vector<AdController*> after;
        h->engine.forEachOfType<AdController>([&](AdController& c) {
            if (c.isActiveAndEnabled()) after.push_back(&c);
        });
        EXPECT_EQ(after, all);
        all[1]->ShowInterstitial();  // the second shows its own: the program ends with it up
        EXPECT_FALSE(h->log.contains(kNotReady));
    }
    EXPECT_TRUE(clients.expired()) << "clients and ad objects all released with the engine";
    EXPECT_EQ(AdController::instance, nullptr);
}

// ---- Remote configuration, analytics and messaging -------------------------------------

struct Cloud : Services {
    fs::path data() const { return h.dataDir(); }
    // Whole files only, as a sender must: the message poller may be scanning right now.
    void writeFile(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        fs::path part = p;
        part += ".part";
        std::ofstream(part, std::ios::binary) << text;
        fs::rename(part, p);
    }
    void loadFirebase(int copies = 1) {
        std::string objs;
        for (int i = 0; i < copies; ++i)
            objs += std::string(i ? "," : "") + R"({"name": "Cloud)" + std::to_string(i) +
                    R"(", "template": "services/FirebaseControl"})";
        h.loadJson(R"({"objects": [)" + objs + "]}", "cloud.json");
    }
    std::vector<std::string> fetchLines() const {
        std::vector<std::string> out;
        for (auto& l : h.log.lines())
            if (l.level != LogLevel::Debug &&
                (l.text.rfind("Fetch", 0) == 0 || l.text.rfind("Remote", 0) == 0 ||
                 l.text.rfind("Latest", 0) == 0))
                out.push_back(l.text);
        return out;
    }
    std::vector<nlohmann::json> analytics() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(data() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(Cloud, ASuccessfulFetchLogsItsThreeLinesInOrderWithTheFetchTime) {
    writeFile(data() / "remote_config.json",
              R"({"config_test_string": "from afar", "config_test_int": 42,
                  "config_test_float": 2.5, "config_test_bool": true})");
    // The fetch time is logged to the second: start on a whole one, so that the few frames
    // until the fetch is done never cross into the next.
    h.clock.set(std::chrono::floor<std::chrono::seconds>(h.clock.now()));
    loadFirebase();
    settle(3);
    const std::string when = formatDateTime(h.clock.now());
    EXPECT_EQ(fetchLines(), (std::vector<std::string>{
                                "RemoteConfig configured and ready!", "Fetching data...",
                                "Fetch completed successfully!",
                                "Remote data loaded and ready (last fetch time " + when + ")."}));
    h.log.clear();
    h.engine.findComponent<CloudConnection>()->DisplayData();
    EXPECT_EQ(infoLines(),
              (std::vector<std::string>{"Current Data:", "config_test_string: from afar",
                                        "config_test_int: 42", "config_test_float: 2.5",
                                        "config_test_bool: true"}));
}

TEST_F(Cloud, BeforeAFetchTheDefaultsAreRead) {
    settings().remoteConfigFile = (data() / "remote_config.json").string();
    loadFirebase();
    settle(3);  // no remote values here: the fetch fails, the defaults stay
    h.log.clear();
    h.engine.findComponent<CloudConnection>()->DisplayData();
    EXPECT_EQ(infoLines(),
              (std::vector<std::string>{"Current Data:", "config_test_string: default local string",
                                        "config_test_int: 1", "config_test_float: 1",
                                        "config_test_bool: false"}));
}

TEST_F(Cloud, AFreshDataFolderFetchesTheValuesThatShipWithTheGame) {
    loadFirebase();
    settle(3);
    const auto lines = fetchLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Fetch completed successfully!");
    EXPECT_EQ(lines[3].rfind("Remote data loaded and ready", 0), 0u) << lines[3];
}

TEST_F(Cloud, FailedThrottledAndPendingFetchesGiveTheirLines) {
    // The player's file alone, so that a missing one fails rather than falling back.
    settings().remoteConfigFile = (data() / "remote_config.json").string();
    const std::vector<std::string> failed = {"RemoteConfig configured and ready!",
                                             "Fetching data...", "Fetch encountered an error.",
                                             "Fetch failed for unknown reason"};
    // No source, then a malformed one, then one with a value of no kind: the same lines.
    for (const char* source : {"", "{not json", R"({"config_test_int": [1]})"}) {
        SCOPED_TRACE(source);
        if (*source) writeFile(data() / "remote_config.json", source);
        h.log.clear();
        loadFirebase();
        settle(3);
        EXPECT_EQ(fetchLines(), failed);
    }
    // A fourth and fifth fetch within the hour, with a quota of four: throttled until an
    // hour after the first.
    settings().fetchesPerHour = 4;
    writeFile(data() / "remote_config.json", "{}");
    loadFirebase();
    settle(3);
    DateTime firstFetch = h.clock.now();  // near enough: read below from the client
    (void)firstFetch;
    h.log.clear();
    loadFirebase();
    settle(3);
    auto lines = fetchLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Fetch encountered an error.");
    ConfigInfo info = services().remoteConfig().info();
    EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(lines[3], "Fetch throttled until " + formatDateTime(info.throttledEndTime));
    EXPECT_GT(info.throttledEndTime, h.clock.now());

    // Two components at once, an hour later: the first hears its fetch done while the
    // second's is still pending.
    h.clock.advance(3601);
    h.log.clear();
    loadFirebase(2);
    settle(3);
    const std::string when = formatDateTime(services().remoteConfig().info().fetchTime);
    EXPECT_EQ(fetchLines(), (std::vector<std::string>{
                                "RemoteConfig configured and ready!", "Fetching data...",
                                "RemoteConfig configured and ready!", "Fetching data...",
                                "Fetch completed successfully!", "Latest Fetch call still pending.",
                                "Fetch completed successfully!",
                                "Remote data loaded and ready (last fetch time " + when + ")."}));
}

TEST_F(Cloud, UnavailableDependenciesStopBeforeTheFetchButLoginAndMessagingGoOn) {
    settings().dependencyStatus = "UnavailableMissing";
    loadFirebase();
    writeFile(data() / "messages" / "001.json",
              R"({"from": "/topics/news", "data": {"secret": "s3cr3t"}})");
    settle(3);
    EXPECT_TRUE(h.log.contains("Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_EQ(fetchLines(), std::vector<std::string>{});
    EXPECT_FALSE(h.log.contains("Fetching data..."));
    auto events = analytics();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], AnalyticsClient::kEventLogin);
    EXPECT_EQ(events[0]["params"], nlohmann::json::object());
    EXPECT_TRUE(events[0].contains("time"));
    EXPECT_TRUE(h.log.contains("Received a new registration token."));
    EXPECT_TRUE(h.log.contains("Received a new message from: /topics/news"));
    EXPECT_FALSE(fs::exists(data() / "messages" / "001.json")) << "a message is delivered once";

    // The token is made once and kept; neither it nor a message's data reach the log.
    std::string token = h.store().getString("MessagingToken");
    EXPECT_GE(token.size(), 32u);
    loadFirebase();
    settle(2);
    EXPECT_EQ(h.store().getString("MessagingToken"), token);
    EXPECT_EQ(count("Received a new registration token."), 2);
    for (auto& l : h.log.lines()) {
        EXPECT_EQ(l.text.find(token), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find("s3cr3t"), std::string::npos) << l.text;
    }
}

TEST_F(Cloud, AMalformedMessageIsSetAsideWithOneLine) {
    loadFirebase();
    writeFile(data() / "messages" / "002.json", "[1, 2");
    settle(2);
    EXPECT_TRUE(h.log.contains("Messaging: message 002.json set aside: not a JSON object"));
    EXPECT_TRUE(fs::exists(data() / "messages" / "002.json.bad"));
    EXPECT_EQ(infoLines("Received a new message").size(), 0u);
}

TEST_F(Cloud, BackQuitsAtOnce) {
    loadFirebase();
    h.frames(1);
    EXPECT_FALSE(h.engine.quitRequested());
    h.input->keyDown(Key::Escape);
    h.frames(1);
    EXPECT_TRUE(h.engine.quitRequested());
}

TEST_F(Cloud, ADestroyedComponentHearsNothingMore) {
    loadFirebase();
    h.loadScene("demo");  // gone before its dependency result and token arrive
    EXPECT_EQ(h.engine.findComponent<CloudConnection>(), nullptr);
    settle(3);
    EXPECT_FALSE(h.log.contains("RemoteConfig configured and ready!"));
    EXPECT_FALSE(h.log.contains("Received a new registration token."));
}

// ---- Reminder ----------------------------------------------------------------------------

struct Reminder : Services {
    void loadReminderScene() {
        h.loadJson(
            R"({"objects": [{"name": "Reminder", "template": "services/NotificationManager"}]})",
            "reminder.json");
    }
};

TEST_F(Reminder, EachLoadSchedulesOneReminderFourHoursLaterOnTheHighChannel) {
    DateTime first = h.clock.now();
    loadReminderScene();
    auto* nm = h.engine.findComponent<ReminderScheduler>();
    EXPECT_TRUE(test::stateOf<bool>(*nm, "_checknotification"));
    h.frames(1);
    h.clock.advance(600);  // ten minutes later, the scene again
    DateTime second = h.clock.now();
    loadReminderScene();

    auto channels = storedChannels(h.store());
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].id, "channel_id");
    EXPECT_EQ(channels[0].name, "Default Channel");
    EXPECT_EQ(channels[0].importance, Importance::High);
    EXPECT_EQ(channels[0].description, "Generic notifications");
    auto due = storedNotifications(h.store());
    ASSERT_EQ(due.size(), 2u);
    const DateTime expected[] = {first + std::chrono::hours(4), second + std::chrono::hours(4)};
    for (int i = 0; i < 2; ++i) {
        const Notification& n = due[i].notification;
        EXPECT_EQ(due[i].channel, "channel_id");
        EXPECT_EQ(n.title, "ZZZZZZ!");
        EXPECT_EQ(n.text, "Your shark is very hungry !!!");
        EXPECT_EQ(n.smallIcon, "icon_small");
        EXPECT_EQ(n.largeIcon, "icon_large");
        EXPECT_LE(std::chrono::abs(n.fireTime - expected[i]), std::chrono::milliseconds(1));
    }
    std::ostringstream out, err;
    EXPECT_EQ(runNotificationsCommand({}, h.store(), out, err), 0);
    EXPECT_NE(out.str().find("channel channel_id: \"Default Channel\", importance high"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("on channel_id: \"ZZZZZZ!\" \"Your shark is very hungry !!!\""),
              std::string::npos)
        << out.str();

    // The first falls due while the game runs: shown once (here, with no desktop service,
    // as one log line) and forgotten; the second still waits.
    settings().desktopNotifications = false;
    h.clock.advance(4 * 3600 - 600);
    h.frames(1);
    EXPECT_EQ(count("Notifications: \"ZZZZZZ!\" Your shark is very hungry !!!"), 1);
    EXPECT_EQ(storedNotifications(h.store()).size(), 1u);
    h.frames(5);
    EXPECT_EQ(count("Notifications: \"ZZZZZZ!\" Your shark is very hungry !!!"), 1);
}

TEST(ReminderStartUp, OnePastItsTimeAtStartUpIsDroppedWithOneLine) {
    TempDir temp("chomp-reminder");
    const std::string dir = temp.str();
    {
        Harness h(Services::options({}, dir));
        auto& n = servicesOf(h.engine)->notifications();
        n.registerNotificationChannel({"channel_id", "Default Channel", Importance::High, ""});
        Notification past{"ZZZZZZ!", "Your shark is very hungry !!!",
                          h.clock.now() - std::chrono::hours(1), "icon_small", "icon_large"};
        Notification later = past;
        later.fireTime = h.clock.now() + std::chrono::hours(4);
        n.sendNotification(past, "channel_id");
        n.sendNotification(later, "channel_id");
        // The program ends before a frame could show the first.
    }
    {
        Harness h(Services::options({}, dir));
        int dropped = 0;
        for (auto& l : h.log.lines())
            dropped += l.text.rfind("Notifications: dropped \"ZZZZZZ!\" due at ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(dropped, 1);
        EXPECT_EQ(storedNotifications(h.store()).size(), 1u);
        h.frames(1);
        EXPECT_FALSE(h.log.contains("Notifications: \"ZZZZZZ!\" Your shark is very hungry !!!"));
    }
}

// Stored values the scheduler reads back are range-checked: a reminder number at the top of
// the range starts again at 1, and an entry whose fire time no clock can hold, or that is
// not one of ours, is set aside with one line and stays listed as set aside.
TEST(ReminderStartUp, StoredNumbersOutOfRangeNeitherOverflowNorStay) {
    TempDir temp("chomp-reminder");
    const std::string dir = temp.str();
    const char* fireTimes[] = {"9.3e15", "1e300", "-1e308", "9300000000000000", "\"soon\""};
    {
        Harness h(Services::options({}, dir));
        h.store().setInt("Notification.LastId", INT32_MAX);
        h.store().setString("Notification.Channel.bad", R"({"name": 44})");  // found by fuzzing
        int n = 1;
        for (const char* t : fireTimes)
            h.store().setString(
                "Notification." + std::to_string(n++),
                std::string(R"({"channel": "c", "title": "t", "text": "x", "fireTimeMs": )") + t +
                    "}");
    }
    Harness h(Services::options({}, dir));
    int setAside = 0;
    for (auto& l : h.log.lines())
        setAside += l.text.find("is damaged") != std::string::npos &&
                    l.text.find("set aside as NotificationDamaged.") != std::string::npos;
    EXPECT_EQ(setAside, 5);
    EXPECT_TRUE(storedNotifications(h.store()).empty());
    for (int n = 1; n <= 5; ++n) {
        EXPECT_FALSE(h.store().hasString("Notification." + std::to_string(n)));
        EXPECT_TRUE(h.store().hasString("NotificationDamaged." + std::to_string(n)));
    }
    std::ostringstream out, err;
    runNotificationsCommand({}, h.store(), out, err);
    EXPECT_NE(out.str().find("set aside as damaged: NotificationDamaged.1"), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("channel bad"), std::string::npos) << "a channel of ours or none";

    auto& n = servicesOf(h.engine)->notifications();
    n.registerNotificationChannel({"c", "C", Importance::High, ""});
    Notification later{"t", "x", h.clock.now() + std::chrono::hours(1), "", ""};
    EXPECT_EQ(n.sendNotification(later, "c"), 1) << "after the largest number comes 1";
}

}  // namespace
}  // namespace chomp
