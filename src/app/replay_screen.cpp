#include "app/replay_screen.hpp"

#include "game/replay_offer.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"

namespace chomp {

static constexpr const char* kMenuScene = "main";

ReplayScreen::ReplayScreen(Engine& e, DrivenClock& clock, bool withBar)
    : e_(e), clock_(clock), withBar_(withBar) {}

ReplayScreen::~ReplayScreen() {
    // A run that ends in the card's replay: the engine outlives the store it played on.
    player_.reset();
    bar_.reset();
    if (playStore_) e_.setStore(playerStore_);
}

void ReplayScreen::play(Replay r) {
    const bool race = recordedRace(r);
    player_ = std::make_unique<ReplayPlayer>(e_, clock_, std::move(r));
    watch();
    if (race && bar_) bar_->setTitle("RACE REPLAY, NO GHOST");
}

void ReplayScreen::offerResultsReplay(ReplayRecorder& recorder,
                                      std::function<const Replay*()> lastMatch) {
    recorder_ = &recorder;
    lastMatch_ = std::move(lastMatch);
    // The replay's own frames press Replay too (the tap that asked for it is recorded): only
    // the player's press counts.
    e_.addSystem(std::make_unique<ReplayOffer>([this] {
        if (!player_) wanted_ = true;
    }));
}

// The bar, and the window's own taps and keys while the replay holds the input.
void ReplayScreen::watch() {
    paused_ = fast_ = false;
    press_.reset();
    if (withBar_) bar_ = std::make_unique<ReplayControls>(e_);
    player_->onLiveInput = [this](const FedInput& f) {
        using P = ReplayControls::Press;
        if (f.kind == FedInput::Kind::Up && bar_) {
            if (auto p = bar_->at(f.value)) press_ = *p;
        } else if (f.kind == FedInput::Kind::KeyDown) {
            if (f.key == Key::Enter) press_ = P::Pause;
            if (f.key == Key::Right) press_ = P::Fast;
            if (f.key == Key::Home) press_ = P::Start;
            if (f.key == Key::Escape || f.key == Key::Back) press_ = P::Leave;
        }
    };
}

void ReplayScreen::enterResultsReplay() {
    recorder_->hold(true);  // the match just finished is recorded now
    const Replay* last = lastMatch_ ? lastMatch_() : nullptr;
    if (!last) {
        recorder_->hold(false);
        return;
    }
    timeBefore_ = e_.time();
    clockBefore_ = clock_.now();
    passed_ = 0;
    autopilotBefore_ = e_.hasFlag("autopilot");
    carelessBefore_ = e_.hasFlag("careless");
    playerStore_ = &e_.store();
    playStore_ = openSqliteStore(":memory:", e_.log());
    e_.setStore(playStore_.get());
    // A race is watched with its ghost, which plays its recording again alongside.
    std::optional<GhostEntry> ghost;
    if (MatchPlan* plan = MatchPlan::of(e_);
        plan && plan->mode == MatchPlan::Mode::Race && recordedRace(*last))
        ghost = plan->ghost;
    try {
        player_ = std::make_unique<ReplayPlayer>(e_, clock_, *last, std::move(ghost));
    } catch (const LoadError& err) {
        e_.log().error(std::string("the replay cannot start: ") + err.what());
        leaveResultsReplay();
        return;
    }
    watch();
}

void ReplayScreen::leaveResultsReplay() {
    bar_.reset();
    if (player_ && !player_->finished()) {
        // The rest of the match, unseen and unheard, to stand again at its results card.
        AudioSystem* audio = e_.system<AudioSystem>();
        bool muted = audio && audio->muted();
        if (audio) audio->setMuted(true);
        while (!player_->finished()) player_->playFrame();
        if (audio) audio->setMuted(muted);
    }
    bool standing = player_ != nullptr;
    player_.reset();
    e_.setStore(playerStore_);
    playStore_.reset();
    e_.setFlag("autopilot", autopilotBefore_);
    e_.setFlag("careless", carelessBefore_);
    e_.time() = timeBefore_;
    clock_.set(clockBefore_);
    clock_.advance(passed_);
    recorder_->hold(false);
    // A replay that could not start has left no match to come back to.
    if (!standing) e_.loadScene(kMenuScene);
}

bool ReplayScreen::beforeFrame() {
    if (wanted_ && !player_ && recorder_) enterResultsReplay();
    wanted_ = false;
    if (!player_) return true;
    if (press_) {
        using P = ReplayControls::Press;
        P p = *press_;
        press_.reset();
        if (p == P::Pause) paused_ = !paused_;
        if (p == P::Fast) fast_ = !fast_;
        if (p == P::Start) player_->restart();
        if (p == P::Leave) {
            if (!recorder_) return false;  // --replay: the program ends
            leaveResultsReplay();
            return true;
        }
    }
    if (bar_) bar_->show(paused_, fast_, player_->frame(), player_->replay().frames);
    return true;
}

double ReplayScreen::runFrames() {
    double ran = 0;
    for (int i = 0; i < (fast_ ? 2 : 1) && !paused_ && player_ && !player_->finished(); ++i) {
        player_->playFrame();
        ran += e_.time().deltaTime;
    }
    return ran;
}

void ReplayScreen::wallClockPassed(double seconds) {
    passed_ += seconds;
}

}  // namespace chomp
