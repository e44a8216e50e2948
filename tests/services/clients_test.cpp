// The platform's client threads and the local clients, without the game: the executor and
// tasks, the worker, remote values read as each type, the settings, and ad objects that
// outlive what they were shown on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/wall_clock.hpp"
#include "platform/input/input.hpp"
#include "platform/services/services.hpp"
#include "platform/store/store.hpp"
#include "platform/ui/ui.hpp"
#include "store/temp_dir.hpp"

namespace chomp {
namespace {

namespace fs = std::filesystem;
using chomp::test::TempDir;

// ---- Threads -----------------------------------------------------------------------------

TEST(Executor, ContinuationsRunOnTheMainThreadOnly) {
    auto ex = std::make_shared<MainThreadExecutor>();
    Worker w("test");
    const auto main = std::this_thread::get_id();
    std::vector<std::string> order;

    // Finished on the worker: the continuation waits for the main thread's pump.
    TaskSource<int> fromWorker(ex);
    fromWorker.task().continueOnMainThread([&](Task<int> t) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        order.push_back("worker " + std::to_string(t.result()));
    });
    w.post([fromWorker]() mutable { fromWorker.setResult(7); });
    w.waitIdle();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(ex->runPending(nullptr), 1u);
    EXPECT_EQ(order, std::vector<std::string>{"worker 7"});

    // Finished on the main thread: at once. Attached after the end: never inside the call.
    TaskSource<int> here(ex);
    here.task().continueOnMainThread([&](Task<int>) { order.push_back("here"); });
    here.setError("no");
    EXPECT_EQ(order.back(), "here");
    here.task().continueOnMainThread([&](Task<int> t) {
        EXPECT_TRUE(t.isFaulted());
        order.push_back("late");
    });
    EXPECT_EQ(order.back(), "here");
    ex->runPending(nullptr);
    EXPECT_EQ(order.back(), "late");

    // Work posted while the pump runs waits for the next pump; a closed executor drops work.
    ex->post([&] { ex->post([&] { order.push_back("next"); }); });
    ex->runPending(nullptr);
    EXPECT_EQ(ex->pending(), 1u);
    ex->close();
    ex->post([&] { order.push_back("dropped"); });
    EXPECT_EQ(ex->runPending(nullptr), 0u);
    EXPECT_EQ(order.back(), "late");
}

// A call still running when the program quits: its job is dropped with the worker and the
// task never finishes. Its continuations (and what they hold) go with the last handle.
TEST(Executor, ATaskThatNeverFinishesFreesItsContinuations) {
    auto ex = std::make_shared<MainThreadExecutor>();
    auto held = std::make_shared<int>(0);  // stands for what a continuation keeps alive
    {
        Worker w("test");
        TaskSource<int> src(ex);
        Task<Unit> after = src.task().continueOnMainThread([held](Task<int>) {});
        after.continueOnMainThread([held](Task<Unit>) {});
        w.post([src]() mutable { src.setResult(1); }, 3600);
        w.stop();
    }
    ex->close();
    EXPECT_EQ(held.use_count(), 1);
}

TEST(Worker, RunsByDueTimeAndWaitsOnlyForWhatIsDue) {
    Worker w("test");
    std::vector<int> order;  // written on the worker; read after waitIdle
    std::atomic<bool> late{false};
    w.post([&] { late = true; }, 3600);
    w.post([&] { order.push_back(2); }, 0.02);
    w.post([&] { order.push_back(1); });
    w.post([&] {
        order.push_back(1);
        w.post([&] { order.push_back(3); }, 0.03);
    });
    w.waitIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    w.waitIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 1, 2, 3}));
    EXPECT_FALSE(late);
    w.stop();  // the hour-long job is dropped, not waited for
    EXPECT_FALSE(late);
}

// ---- Values and settings -------------------------------------------------------------------

TEST(RemoteValues, ReadAsEachType) {
    struct Case {
        const char* text;
        int64_t asLong;
        double asDouble;
        bool asBool;
    };
    const Case cases[] = {{"42", 42, 42.0, false},
                          {"1", 1, 1.0, true},
                          {"2.5", 0, 2.5, false},
                          {"TRUE", 0, 0.0, true},
                          {"yes", 0, 0.0, true},
                          {"", 0, 0.0, false},
                          {"12abc", 0, 0.0, false},
                          {"-9223372036854775808", INT64_MIN, -9.223372036854775808e18, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigValue v{c.text, ValueSource::Remote};
        EXPECT_EQ(v.stringValue(), c.text);
        EXPECT_EQ(v.longValue(), c.asLong);
        EXPECT_DOUBLE_EQ(v.doubleValue(), c.asDouble);
        EXPECT_EQ(v.booleanValue(), c.asBool);
    }
}

TEST(Settings, FileThenEnvironmentAndEachBadValueGetsOneLine) {
    TempDir dir("chomp-services");
    Log log;
    log.setEcho(false);
    EXPECT_EQ(readServiceSettings(dir.str(), log).adLoadDelay, ServiceSettings{}.adLoadDelay);
    EXPECT_TRUE(log.lines().empty()) << "no file: the defaults, silently";

    std::ofstream(fs::path(dir.path) / "services.json")
        << R"({"adLoadDelay": 0.1, "adLoadFails": "yes", "fetchesPerHour": 2,
               "dependencyStatus": "Unavailable", "colour": 3})";
    ServiceSettings s = readServiceSettings(dir.str(), log);
    EXPECT_DOUBLE_EQ(s.adLoadDelay, 0.1);
    EXPECT_FALSE(s.adLoadFails);
    EXPECT_EQ(s.fetchesPerHour, 2);
    EXPECT_EQ(s.dependencyStatus, "Available");
    EXPECT_EQ(log.lines().size(), 3u) << "adLoadFails, colour, the status name";

    ::setenv("CHOMP_ADS_FAIL", "1", 1);
    ::setenv("CHOMP_DEPENDENCY_STATUS", "UnavailableUpdating", 1);
    s = readServiceSettings(dir.str(), log);
    ::unsetenv("CHOMP_ADS_FAIL");
    ::unsetenv("CHOMP_DEPENDENCY_STATUS");
    EXPECT_TRUE(s.adLoadFails);
    EXPECT_EQ(s.dependencyStatus, "UnavailableUpdating");

    std::ofstream(fs::path(dir.path) / "services.json") << "{broken";
    log.clear();
    s = readServiceSettings(dir.str(), log);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
}

// ---- Local clients on an engine ----------------------------------------------------------

struct Clients : ::testing::Test {
    TempDir dir{"chomp-services"};
    Log log;
    DrivenClock clock;
    std::unique_ptr<Store> store = openSqliteStore(dir.file("prefs.db"), log);
    std::unique_ptr<Engine> engine = makeEngine();
    std::unique_ptr<Engine> makeEngine() {
        static bool registered = false;
        if (!registered) {
            registerUiComponents(registry());
            registerServiceClientComponents(registry());
            registered = true;
        }
        log.setEcho(false);
        auto e = std::make_unique<Engine>(EngineOptions{CHOMP_SOURCE_ASSETS});
        e->setLog(&log);
        e->setClock(&clock);
        e->setStore(store.get());
        e->addSystem(std::make_unique<InputSystem>());
        e->addSystem(std::make_unique<UiSystem>());
        ServiceSettings s;
        s.dataDir = dir.str();
        s.adInitDelay = s.adLoadDelay = 0;
        addLocalServices(*e, s);
        return e;
    }
    ServicesSystem& services() { return *servicesOf(*engine); }
    void settle() {
        services().waitIdle();
        engine->frame(1.0f / 60);
    }
    size_t roots(const std::string& name) {
        size_t n = 0;
        for (GameObject* r : engine->roots()) n += r->name() == name ? 1 : 0;
        return n;
    }
};

TEST_F(Clients, AnAdDroppedOrDestroyedTakesItsScreenAndItsEventsWithIt) {
    AdClient& ads = services().ads();
    int loaded = 0;
    auto dropped = ads.createInterstitial("house");
    dropped->loaded.subscribe([&] { ++loaded; });
    dropped->load({});
    dropped.reset();  // before its load completes
    auto destroyed = ads.createInterstitial("house");
    destroyed->loaded.subscribe([&] { ++loaded; });
    destroyed->load({});
    destroyed->destroy();
    settle();
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(destroyed->isLoaded());

    auto shown = ads.createInterstitial("house");
    shown->load({});
    settle();
    ASSERT_TRUE(shown->isLoaded());
    shown->show();
    EXPECT_EQ(roots("HouseAdInterstitial"), 1u);
    shown.reset();  // the screen goes with the ad
    engine->frame(1.0f / 60);
    EXPECT_EQ(roots("HouseAdInterstitial"), 0u);

    // An empty ad unit identifier is refused as an ad with nothing to show.
    auto unnamed = ads.createInterstitial("");
    AdError error;
    unnamed->failedToLoad.subscribe([&](const AdError& e) { error = e; });
    unnamed->load({});
    settle();
    EXPECT_FALSE(unnamed->isLoaded());
    EXPECT_EQ(error.message, "No fill.");
}

TEST_F(Clients, AdObjectsKeptPastTheEngineLeaveItAlone) {
    auto banner = services().ads().createBanner("house", {540, 84}, AdPosition::Bottom);
    banner->load({});
    auto shown = services().ads().createInterstitial("house");
    shown->load({});
    settle();
    shown->show();
    ASSERT_TRUE(banner->isVisible());
    std::weak_ptr<const void> lifetime = services().lifetime();
    engine.reset();  // the program ends while the game still holds its ads
    EXPECT_FALSE(lifetime.expired());
    banner->hide();
    shown->destroy();
    banner.reset();
    shown.reset();
    EXPECT_TRUE(lifetime.expired());
}

TEST_F(Clients, TheRegistrationTokenIsMadeOnceAndKept) {
    std::vector<std::string> tokens;
    services().messaging().subscribeTokenReceived(
        [&](const void*, const TokenReceivedEventArgs& e) { tokens.push_back(e.token); });
    settle();
    engine = makeEngine();  // the next run of the program, on the same store
    services().messaging().subscribeTokenReceived(
        [&](const void*, const TokenReceivedEventArgs& e) { tokens.push_back(e.token); });
    settle();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], tokens[1]);
    EXPECT_EQ(store->getString("MessagingToken"), tokens[0]);
    for (auto& l : log.lines()) EXPECT_EQ(l.text.find(tokens[0]), std::string::npos) << l.text;
}

}  // namespace
}  // namespace chomp
