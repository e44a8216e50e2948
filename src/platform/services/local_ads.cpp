// House ads: the game advertises its own shop. Loading waits a configurable delay of the
// game's clock (unscaled time), then runs on the client's worker thread (standing for the
// network), which the frame waits for, so the result reaches the main thread at that frame's
// start however loaded the machine is: a match and a series play the same again, from a
// replay too. Showing builds a screen of UI objects on a canvas drawn above everything else.
#include <algorithm>
#include <cmath>

#include "platform/data/fields.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/services/local.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

namespace {

// Above every canvas of the game's scenes.
constexpr int kAdSortOrder = 30000;
// Pictures are numbered from 0, so the names built in buildFullScreen run from "ads/character0" to
// "ads/character7"; raising this needs a picture for each new number.
constexpr int kHouseCharacters = 8;
constexpr const char* kWho = "Ads client";

}  // namespace

// State shared by the client and the ads it creates. Each ad holds it by shared_ptr, so an ad that
// outlives the client can still reach the context from its destructor.
struct LocalAdClient::Core {
    explicit Core(std::shared_ptr<LocalContext> c) : ctx(std::move(c)) {}
    std::shared_ptr<LocalContext> ctx;
    Worker worker{"ads"};
    int screensShown = 0;  // picks the character of the next full-screen ad
    // Jobs waiting out their delay on the game's clock, for the worker.
    struct Delayed {
        double due;
        uint64_t seq;
        std::function<void()> job;
    };
    std::vector<Delayed> delayed;
    uint64_t seq = 0;
    // Only queues the job: pump() hands it to the worker at the first call that finds it due, so
    // even a delay of zero waits for a pump. Without an engine the clock counts as 0.
    void postAfter(std::function<void()> job, double seconds) {
        double now = ctx->engine ? ctx->engine->time().unscaledTime : 0;
        delayed.push_back({now + seconds, seq++, std::move(job)});
    }
};

// ---- The house ad screen ---------------------------------------------------------------

// On the root of a full-screen house ad: offers the close button once `closeAfter` seconds
// of unscaled time have passed (the game may be paused under it), and closes on its press.
class HouseAdView : public Component {
    CHOMP_COMPONENT(HouseAdView, "HouseAdView")
public:
    float closeAfter = 1.5f;
    ObjectRef closeButton;
    // The name "close" is how the button reaches close(): buildFullScreen puts it, with
    // "HouseAdView", into the button's onClick entry, so the names must change together.
    static void describe(TypeBuilder<HouseAdView>& t) {
        t.field("closeAfter", &HouseAdView::closeAfter)
            .field("closeButton", &HouseAdView::closeButton);
        t.action("close", &HouseAdView::close);
    }
    // Only the start is stored. The deadline is worked out each frame in onFrame(), because
    // buildFullScreen assigns closeAfter after it has added the component.
    void onCreate() override { shownAt_ = engine().time().unscaledTime; }
    // The button's own active flag is the state: once it is on, the early return is taken, so
    // onCloseOffered runs once per screen. Shown at 10.0 s with closeAfter 1.5, the button comes
    // on in the first frame at or after 11.5 s.
    void onFrame() override {
        GameObject* b = closeButton.get();
        if (!b || b->activeSelf() || engine().time().unscaledTime < shownAt_ + closeAfter) return;
        b->setActive(true);
        if (onCloseOffered) onCloseOffered();
    }
    void close() {
        GameObject* b = closeButton.get();
        if (!b || !b->activeSelf()) return;  // not offered yet
        // Runs on a copy, since the callback ends in closeScreen(), which has the engine destroy
        // the object this view sits on; the member may not last as long as the call.
        auto f = onClose;
        if (f) f();
    }
    std::function<void()> onClose, onCloseOffered;

private:
    double shownAt_ = 0;
};

namespace {

constexpr auto uiNode = createUiNode;

Image* image(GameObject* o, Color c, const std::string& picture = {}) {
    auto* img = o->addComponent<Image>();
    img->color = c;
    if (!picture.empty()) {
        // A picture that is missing or cannot be read draws as a plain square: said once.
        std::string why;
        if (loadPicture(o->engine().assetsDir(), picture, &why))
            img->setSprite(picture);
        else
            o->engine().log().warning("ads: picture \"" + picture + "\" cannot be shown (" + why +
                                      ")");
    }
    return img;
}

Text* label(GameObject* o, const std::string& s, float size, Color c, bool bold = true) {
    auto* t = o->addComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    t->bold = bold;
    t->outline = 3;
    return t;
}

// Because the root survives scene loads, no scene change clears it: whoever builds a screen has to
// keep a reference and pass it to removeScreen().
GameObject* adRoot(Engine& e, const char* name, int sortOrder) {
    GameObject* root = e.createObject(name);
    root->setSurviveLoads(true);  // a scene load right after show() keeps the ad up
    root->addComponent<Canvas>()->sortOrder = sortOrder;
    return root;
}

// A full-screen house ad: a backdrop that takes every touch, a shop character's picture,
// a headline, and a close button offered after a moment.
HouseAdView* buildFullScreen(Engine& e, bool rewarded, int character, float closeAfter) {
    GameObject* root =
        adRoot(e, rewarded ? "HouseAdRewarded" : "HouseAdInterstitial", kAdSortOrder);
    GameObject* back = uiNode(e, "Backdrop", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Dims the game under it (still a raycast target: the game gets no touch).
    image(back, Color{0.03f, 0.1f, 0.18f, 0.9f});
    GameObject* glow = uiNode(e, "Glow", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {960, 960});
    image(glow, Color{0.2f, 0.45f, 0.7f, 1}, "ui/circle")->raycastTarget = false;
    GameObject* pic = uiNode(e, "Picture", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {820, 820});
    image(pic, Color{1, 1, 1, 1}, "ads/character" + std::to_string(character))->raycastTarget =
        false;
    label(uiNode(e, "Headline", root, {0, 1}, {1, 1}, {0, -330}, {-80, 160}),
          rewarded ? "WATCH AND WIN" : "NEW IN THE SHOP!", 88, Color{1, 0.85f, 0.2f, 1});
    label(uiNode(e, "Caption", root, {0, 0}, {1, 0}, {0, 420}, {-80, 120}),
          "Unlock this shark with your coins", 60, Color{1, 1, 1, 1}, false);
    label(uiNode(e, "Tag", root, {0, 1}, {0, 1}, {130, -90}, {200, 70}), "AD", 44,
          Color{1, 1, 1, 0.8f});
    GameObject* close = uiNode(e, "Close", root, {1, 1}, {1, 1}, {-110, -110}, {150, 150});
    image(close, Color{1, 1, 1, 1}, "ui/circle");
    close->addComponent<Button>();
    label(uiNode(e, "X", close, {0, 0}, {1, 1}, {0, 0}, {0, 0}), "X", 80,
          Color{0.1f, 0.1f, 0.1f, 1});
    // Inactive means "not offered yet" to both onFrame() and close() of the view, so the button
    // has to start this way.
    close->setActive(false);
    auto* view = root->addComponent<HouseAdView>();
    view->closeAfter = closeAfter;
    view->closeButton = close;
    close->getComponent<Button>()->onClick.push_back({root, "HouseAdView", "close", {}});
    // Back closes the ad once its close button shows, and reaches nothing under it before.
    auto* backKey = root->addComponent<BackKey>();
    backKey->button = close->getComponent<Button>();
    backKey->overlay = true;
    return view;
}

// The banner: a strip across the bottom of the screen, `height` screen pixels tall.
GameObject* buildBanner(Engine& e, int height, AdPosition pos) {
    // One below the full-screen ads, 29999 against 30000, so an interstitial covers the banner.
    GameObject* root = adRoot(e, "HouseAdBanner", kAdSortOrder - 1);
    // The height is given in screen pixels but nodes are laid out in canvas units, so it is
    // divided by the canvas scale. At a scale of 0.5 a 100 pixel banner becomes h = 200 units. The
    // lower bound keeps a zero scale from dividing by zero.
    float scale = uilayout::canvasScale(uiScreenSize(e), Vec2(1080, 1920));
    float h = float(height) / std::max(scale, 1e-3f);
    float y = pos == AdPosition::Bottom ? 0.0f : 1.0f;
    GameObject* strip = uiNode(e, "Strip", root, {0, y}, {1, y},
                               {0, pos == AdPosition::Bottom ? h / 2 : -h / 2}, {0, h});
    image(strip, Color{0.08f, 0.2f, 0.33f, 1});
    // Sizes follow the strip's height. With h = 200 the icon is 240 wide around a centre 140 from
    // the left, so it covers 20 to 260; the text then runs from 260 to 20 short of the right edge.
    GameObject* icon =
        uiNode(e, "Icon", strip, {0, 0.5f}, {0, 0.5f}, {h * 0.7f, 0}, {h * 1.2f, h * 0.9f});
    image(icon, Color{1, 1, 1, 1}, "ui/shark")->raycastTarget = false;
    label(uiNode(e, "Text", strip, {0, 0}, {1, 1}, {h * 0.6f, 0}, {-h * 1.4f, 0}),
          "New sharks in the shop!", std::min(60.0f, h * 0.45f), Color{1, 1, 1, 1});
    return root;
}

// Can be called repeatedly: an empty reference is skipped, and the reference is cleared in every
// case, so destroy() followed by the destructor removes the screen once.
void removeScreen(LocalContext& ctx, ObjectRef& screen) {
    if (ctx.engine && screen) ctx.engine->destroy(screen);
    screen = nullptr;
}

// What every kind of ad does about loading.
enum class AdState { New, Loading, Loaded, Failed, Showing, Closed, Destroyed };

// Starts one request and returns at once. The result travels from the delayed queue to the worker,
// then through the executor to finishLoad() on the main thread. Whether it fails is settled here,
// at the start, not when the delay ends. The caller passes a fresh seq, by which finishLoad()
// knows a superseded request.
template <class Self>
void startLoad(const std::shared_ptr<LocalAdClient::Core>& core, std::weak_ptr<Self> self,
               uint64_t seq, const std::string& adUnitId) {
    const ServiceSettings& s = *core->ctx->settings;
    bool fail = s.adLoadFails || adUnitId.empty();
    std::shared_ptr<MainThreadExecutor> ex = core->ctx->executor;
    // The job captures the executor and not the core: the core owns the queue the job sits in, and
    // a job holding the core would keep both alive.
    core->postAfter(
        [self, seq, fail, ex] {
            // Nothing to download for a house ad: the delay stands for the request.
            ex->post([self, seq, fail] {
                if (auto s = self.lock()) s->finishLoad(seq, fail);
            });
        },
        s.adLoadDelay);
}

const char* kNoFill = "No fill.";

}  // namespace

// ---- Banner ----------------------------------------------------------------------------

namespace {

// Two things decide whether the strip is up: the load state and the wish in visible_; refresh()
// brings the screen into line with them. Destroyed is final, and the methods that could change
// something return early then. The object must be owned by a shared_ptr, since load() takes
// weak_from_this().
class LocalBanner : public BannerAd, public std::enable_shared_from_this<LocalBanner> {
public:
    LocalBanner(std::shared_ptr<LocalAdClient::Core> core, std::string unit, AdSize size,
                AdPosition pos)
        : core_(std::move(core)), unit_(std::move(unit)), size_(size), pos_(pos) {}
    ~LocalBanner() override { removeScreen(*core_->ctx, strip_); }
    void load(const AdRequest&) override {
        if (state_ == AdState::Destroyed) return;
        state_ = AdState::Loading;
        core_->ctx->debug(kWho, "banner loading");
        startLoad(core_, weak_from_this(), ++seq_, unit_);
    }
    void finishLoad(uint64_t seq, bool fail) {
        // Only the newest request counts. After two quick calls of load() seq_ is 2, so the result
        // carrying 1 is ignored and the events are raised once.
        if (seq != seq_ || state_ == AdState::Destroyed) return;
        if (fail) {
            state_ = AdState::Failed;
            core_->ctx->debug(kWho, "banner failed to load: no fill");
            failedToLoad.raise(AdError{3, kNoFill});
            return;
        }
        state_ = AdState::Loaded;
        core_->ctx->debug(kWho, "banner loaded");
        // Done before the event, so that a handler of loaded already finds the strip in place.
        refresh();
        loaded.raise();
    }
    void show() override {
        if (state_ == AdState::Destroyed) return;
        visible_ = true;
        core_->ctx->debug(kWho, "banner show");
        refresh();
    }
    // Takes the strip down but keeps the Loaded state, so a later show() rebuilds it without
    // another load.
    void hide() override {
        if (state_ == AdState::Destroyed) return;
        visible_ = false;
        core_->ctx->debug(kWho, "banner hide");
        refresh();
    }
    void destroy() override {
        if (state_ == AdState::Destroyed) return;
        state_ = AdState::Destroyed;
        core_->ctx->debug(kWho, "banner destroyed");
        removeScreen(*core_->ctx, strip_);
    }
    bool isLoaded() const override { return state_ == AdState::Loaded; }
    bool isVisible() const override { return bool(strip_); }

private:
    // Does nothing when the strip already matches, so calling show() twice builds one strip. Only
    // the height of the size is used; the strip spans the screen's width.
    void refresh() {
        bool want = visible_ && state_ == AdState::Loaded;
        if (!want) {
            removeScreen(*core_->ctx, strip_);
        } else if (!strip_ && core_->ctx->engine) {
            strip_ = buildBanner(*core_->ctx->engine, size_.height, pos_);
        }
    }
    std::shared_ptr<LocalAdClient::Core> core_;
    std::string unit_;
    AdSize size_;
    AdPosition pos_;
    AdState state_ = AdState::New;
    uint64_t seq_ = 0;
    bool visible_ = true;  // a banner shows once loaded unless hidden
    ObjectRef strip_;
};

// ---- Interstitial and rewarded ---------------------------------------------------------

template <class Base>
class LocalFullScreen : public Base, public std::enable_shared_from_this<LocalFullScreen<Base>> {
public:
    // Chosen at compile time: code that names the rewarded events sits under if constexpr, so an
    // interstitial's base class need not have them.
    static constexpr bool kRewarded = std::is_same_v<Base, RewardedAd>;
    LocalFullScreen(std::shared_ptr<LocalAdClient::Core> core, std::string unit)
        : core_(std::move(core)), unit_(std::move(unit)) {}
    ~LocalFullScreen() override { removeScreen(*core_->ctx, screen_); }
    void load(const AdRequest&) override {
        // A load during Showing would move the state on, and closeScreen(), which acts only in
        // Showing, could then no longer take the screen down.
        if (state_ == AdState::Destroyed || state_ == AdState::Showing) return;
        state_ = AdState::Loading;
        core_->ctx->debug(kWho, std::string(kind()) + " loading");
        startLoad(core_, this->weak_from_this(), ++seq_, unit_);
    }
    void finishLoad(uint64_t seq, bool fail) {
        if (seq != seq_ || state_ != AdState::Loading) return;
        if (fail) {
            state_ = AdState::Failed;
            core_->ctx->debug(kWho, std::string(kind()) + " failed to load: no fill");
            this->failedToLoad.raise(AdError{3, kNoFill});
            return;
        }
        state_ = AdState::Loaded;
        core_->ctx->debug(kWho, std::string(kind()) + " loaded");
        this->loaded.raise();
    }
    bool isLoaded() const override { return state_ == AdState::Loaded; }
    bool isShowing() const override { return state_ == AdState::Showing; }
    // Each load pays for one showing: Loaded becomes Showing, then Closed, and show() refuses
    // until another load succeeds. Events are posted rather than raised here, so handlers run
    // after show() has returned.
    void show() override {
        LocalContext& ctx = *core_->ctx;
        if (state_ != AdState::Loaded || !ctx.engine) {
            ctx.debug(kWho, std::string(kind()) + " not shown: not loaded");
            if constexpr (kRewarded)
                post([](LocalFullScreen& s) {
                    s.failedToShow.raise(AdError{1, "The ad has not loaded."});
                });
            return;
        }
        state_ = AdState::Showing;
        ctx.debug(kWho, std::string(kind()) + " shown");
        // The counter lives in the core, so interstitials and rewarded ads share one rotation: 0
        // to 7, then the ninth screen starts again at 0.
        int character = core_->screensShown++ % kHouseCharacters;
        HouseAdView* view =
            buildFullScreen(*ctx.engine, kRewarded, character, float(ctx.settings->adCloseDelay));
        screen_ = view->object();
        // Weak, because the view holds these callbacks: a strong pointer would keep the ad alive
        // as long as its screen, and releasing the ad could not take the screen down.
        std::weak_ptr<LocalFullScreen> weak = this->weak_from_this();
        view->onClose = [weak] {
            if (auto s = weak.lock()) s->closeScreen();
        };
        if constexpr (kRewarded) {
            // The reward is earned when the close button appears, not when it is pressed. The view
            // offers the button once, so it is granted once per showing.
            view->onCloseOffered = [weak] {
                if (auto s = weak.lock())
                    s->post([](LocalFullScreen& a) {
                        a.core_->ctx->debug(kWho, "rewarded ad: reward earned");
                        a.userEarnedReward.raise(Reward{"house", 1});
                    });
            };
        }
        post([](LocalFullScreen& s) {
            s.core_->ctx->debug(kWho, std::string(s.kind()) + " opening");
            s.opening.raise();
        });
    }
    // Takes the screen down without raising closed; that event comes only from closeScreen().
    void destroy() {
        if (state_ == AdState::Destroyed) return;
        state_ = AdState::Destroyed;
        core_->ctx->debug(kWho, std::string(kind()) + " destroyed");
        removeScreen(*core_->ctx, screen_);
    }

private:
    static const char* kind() { return kRewarded ? "rewarded ad" : "interstitial"; }
    // Raises an event during the next frame, unless the ad is gone by then.
    template <class F>
    void post(F f) {
        std::weak_ptr<LocalFullScreen> weak = this->weak_from_this();
        core_->ctx->executor->post([weak, f] {
            if (auto s = weak.lock()) f(*s);
        });
    }
    // Reached through the view's onClose. The state test makes a second call do nothing, so closed
    // is raised once per showing.
    void closeScreen() {
        if (state_ != AdState::Showing) return;
        state_ = AdState::Closed;
        removeScreen(*core_->ctx, screen_);
        core_->ctx->debug(kWho, std::string(kind()) + " closed");
        post([](LocalFullScreen& s) { s.closed.raise(); });
    }
    std::shared_ptr<LocalAdClient::Core> core_;
    std::string unit_;
    AdState state_ = AdState::New;
    uint64_t seq_ = 0;
    ObjectRef screen_;
};

using LocalInterstitial = LocalFullScreen<InterstitialAd>;

using LocalRewarded = LocalFullScreen<RewardedAd>;

const char* treatmentName(ChildDirectedTreatment t) {
    switch (t) {
        case ChildDirectedTreatment::Yes:
            return "yes";
        case ChildDirectedTreatment::No:
            return "no";
        case ChildDirectedTreatment::Unspecified:
            break;
    }
    return "unspecified";
}

}  // namespace

// ---- The client ------------------------------------------------------------------------

LocalAdClient::LocalAdClient(std::shared_ptr<LocalContext> ctx)
    : core_(std::make_shared<Core>(std::move(ctx))) {}

// Stops the worker here instead of leaving it to the core, which lives on as long as an ad holds
// it.
LocalAdClient::~LocalAdClient() {
    stop();
}

void LocalAdClient::stop() {
    core_->worker.stop();
}

void LocalAdClient::waitIdle() {
    core_->worker.waitIdle();
}

// Moves due jobs to the worker in order and waits for them, so whatever they post to the executor
// is queued by the time this returns. Jobs not yet due stay for a later call.
void LocalAdClient::pump(Engine& e) {
    auto& d = core_->delayed;
    if (d.empty()) return;
    // Ordered by due time, then by posting. std::sort does not keep equal elements in order, so
    // seq is needed for the same sequence in each run.
    std::sort(d.begin(), d.end(), [](const Core::Delayed& a, const Core::Delayed& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // The small margin absorbs rounding in sums: a job due at 0.1 + 0.2 = 0.30000000000000004
    // would otherwise miss a clock reading 0.3 and run a frame late.
    const double now = e.time().unscaledTime + 1e-9;
    size_t n = 0;
    while (n < d.size() && d[n].due <= now) core_->worker.post(std::move(d[n++].job));
    if (n == 0) return;
    d.erase(d.begin(), d.begin() + long(n));
    core_->worker.waitIdle();
}

void LocalAdClient::setiOSAppPauseOnBackground(bool on) {
    core_->ctx->debug(kWho, std::string("iOS pause on background ") + (on ? "on" : "off") +
                                " (no effect on this platform)");
}

void LocalAdClient::setRequestConfiguration(const RequestConfiguration& c) {
    core_->ctx->debug(kWho, std::string("request configuration: child-directed treatment ") +
                                treatmentName(c.childDirected));
}

// onComplete may be empty. When set it runs on the worker while pump() waits for it, so it must
// not wait for the main thread itself; work that belongs there goes through runOnMainThread().
void LocalAdClient::initialize(std::function<void(const InitStatus&)> onComplete) {
    core_->ctx->debug(kWho, "initialising");
    std::shared_ptr<LocalContext> ctx = core_->ctx;
    core_->postAfter(
        [ctx, onComplete] {
            ctx->executor->post([ctx] { ctx->debug(kWho, "initialised: house ads ready"); });
            InitStatus st;
            st.adapters["house"] = true;
            if (onComplete) onComplete(st);  // on this thread, as a phone's SDK does
        },
        ctx->settings->adInitDelay);
}

// The action runs later, when the executor gets to it, and not inside this call. It must not be
// empty: calling an empty std::function throws.
void LocalAdClient::runOnMainThread(std::function<void()> action) {
    std::shared_ptr<LocalContext> ctx = core_->ctx;
    ctx->executor->post([ctx, action] {
        ctx->debug(kWho, "running an action on the main thread");
        action();
    });
}

// The height is the width divided by 6.4, held between 50 and 300. 1080 gives 168.75, rounded to
// 169; 200 gives 31, raised to 50; 2560 gives 400, cut to 300. Orientation plays no part.
AdSize LocalAdClient::anchoredAdaptiveBannerSize(Orientation, int width) {
    int w = width;
    if (w == AdSize::kFullWidth)
        w = core_->ctx->engine ? int(uiScreenSize(*core_->ctx->engine).x) : 1080;
    w = std::max(w, 1);
    return {w, std::clamp(int(std::lround(w / 6.4)), 50, 300)};
}

std::shared_ptr<BannerAd> LocalAdClient::createBanner(const std::string& adUnitId, AdSize size,
                                                      AdPosition position) {
    core_->ctx->debug(kWho, "banner created (" + std::to_string(size.width) + " x " +
                                std::to_string(size.height) +
                                (position == AdPosition::Bottom ? ", bottom)" : ", top)"));
    return std::make_shared<LocalBanner>(core_, adUnitId, size, position);
}

std::shared_ptr<InterstitialAd> LocalAdClient::createInterstitial(const std::string& adUnitId) {
    core_->ctx->debug(kWho, "interstitial created");
    return std::make_shared<LocalInterstitial>(core_, adUnitId);
}

std::shared_ptr<RewardedAd> LocalAdClient::createRewardedAd(const std::string& adUnitId) {
    core_->ctx->debug(kWho, "rewarded ad created");
    return std::make_shared<LocalRewarded>(core_, adUnitId);
}

void LocalAdClient::setMediationConsent(const std::string& network, bool granted) {
    core_->ctx->debug(kWho, "consent for " + network + (granted ? " granted" : " withheld"));
}

// Makes known to the registry the component that buildFullScreen names in the close button's
// onClick entry.
void registerServiceClientComponents(ComponentRegistry& r) {
    r.add<HouseAdView>();
}

}  // namespace chomp
