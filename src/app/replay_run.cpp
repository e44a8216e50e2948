/*
 * Records a match as a starting state plus events numbered by frame, and plays it back by
 * restoring that state and feeding the same events. The recorder starts in onSceneLoading, gathers
 * input through the InputSystem's onFed hook and frame data through the engine's callbacks, and
 * hands the replay over in finish(). The player's start() restores what was captured before it
 * loads the scene; after that each feedNext() needs one engine frame and then afterFrame(), as
 * playFrame() does. Recorder and player use the same onFed hook, so only one can hold it at a
 * time.
 */
#include "app/replay_run.hpp"

#include <algorithm>
#include <cmath>

#include "game/eater.hpp"
#include "game/match_plan.hpp"
#include "game/progress.hpp"
#include "match/match_manager.hpp"
#include "platform/input/input.hpp"
#include "platform/store/store.hpp"

namespace chomp {

static constexpr const char* kMatchScene = "game";
// Used on both sides: the recorder stores those that are set, and start() sets or clears each one
// to match.
static constexpr const char* kRecordedFlags[] = {"autopilot", "careless"};
// Marks a race's recording: the ghost it raced is not in it.
static constexpr const char* kRaceFlag = "race";

bool recordedRace(const Replay& r) {
    return std::find(r.flags.begin(), r.flags.end(), kRaceFlag) != r.flags.end();
}

// The rank is the 1-based place of the entry whose Index() is -1: found at listScores[2], it gives
// 3. Without a MatchManager the result keeps its defaults, and without a store the coins do.
ReplayResult currentMatchResult(Engine& e, int32_t coinsAtStart) {
    ReplayResult r;
    MatchManager* gm = e.findComponent<MatchManager>();
    if (!gm) return r;
    if (Eater* pc = Eater::on(gm->player.get())) r.score = pc->points();
    for (size_t i = 0; i < gm->listScores.size(); ++i)
        if (gm->listScores[i].Index() == -1) r.rank = int32_t(i) + 1;
    if (e.hasStore()) r.coins = Progress(e.store()).coins() - coinsAtStart;
    return r;
}

static bool matchOver(Engine& e) {
    MatchManager* gm = e.findComponent<MatchManager>();
    return gm && gm->isEndGame;
}

// ---- Recording ------------------------------------------------------------------------

ReplayRecorder::ReplayRecorder(Engine& e, bool windowed, float fixedFrameTime,
                               std::function<void(Replay&&)> onRecorded)
    : e_(e),
      windowed_(windowed),
      fixedFrameTime_(fixedFrameTime),
      onRecorded_(std::move(onRecorded)) {
    input_ = e.system<InputSystem>();
    hold(false);
}

// Finishing comes first, so the match has already gone to onRecorded_ when hold(true) returns and
// the caller can fetch it. Release only after the ReplayPlayer is destroyed: its destructor clears
// onFed and would remove the hook set here.
void ReplayRecorder::hold(bool on) {
    if (on) finish();
    held_ = on;
    if (!on && input_)
        input_->onFed = [this](const FedInput& f) {
            onFed(f);
            return true;
        };
}

ReplayRecorder::~ReplayRecorder() {
    if (input_) input_->onFed = nullptr;
}

// Input arrives between frames and belongs to the coming one. If the match started at frameCount
// 100 and the engine stands at 104, four frames have begun and the event gets frame 5.
uint32_t ReplayRecorder::nextFrame() const {
    return uint32_t(e_.time().frameCount - cur_.frameCount + 1);
}

void ReplayRecorder::onFed(const FedInput& f) {
    if (!recording_) return;
    using K = ReplayEvent::Kind;
    ReplayEvent ev;
    ev.frame = nextFrame();
    ev.x = int32_t(std::lround(f.value.x));
    ev.y = int32_t(std::lround(f.value.y));
    switch (f.kind) {
        case FedInput::Kind::Down:
            ev.kind = K::Down;
            break;
        case FedInput::Kind::Move:
            ev.kind = K::Move;
            // Only a frame's last move counts: positions are whole pixels, so the steps
            // between add up to the same.
            if (!cur_.events.empty() && cur_.events.back().kind == K::Move &&
                cur_.events.back().frame == ev.frame) {
                // Overwrites only when the move is the very last event, so a press, key or clock
                // step in between keeps its place in the order.
                cur_.events.back() = ev;
                return;
            }
            break;
        case FedInput::Kind::Up:
            ev.kind = K::Up;
            break;
        case FedInput::Kind::KeyDown:
        case FedInput::Kind::KeyUp:
            ev.kind = f.kind == FedInput::Kind::KeyDown ? K::KeyDown : K::KeyUp;
            ev.x = ev.y = 0;
            ev.key = int32_t(f.key);
            break;
        case FedInput::Kind::Text:
            ev.kind = K::Text;
            ev.x = ev.y = 0;
            ev.text = f.text;
            break;
        case FedInput::Kind::Stick:
            ev.kind = K::Stick;
            // Sticks are kept in thousandths, since whole numbers would lose them: 0.5 becomes
            // 500, and feedNext() divides by 1000 again.
            ev.x = int32_t(std::lround(f.value.x * 1000));
            ev.y = int32_t(std::lround(f.value.y * 1000));
            break;
        case FedInput::Kind::Screen:
            ev.kind = K::Screen;
            break;
    }
    cur_.events.push_back(std::move(ev));
}

// Stored among the input events, so playback moves the clock by the same amount before the same
// frame.
void ReplayRecorder::clockStep(int32_t ms) {
    if (!recording_ || ms == 0) return;
    ReplayEvent ev;
    ev.frame = nextFrame();
    ev.kind = ReplayEvent::Kind::ClockStep;
    ev.x = ms;
    cur_.events.push_back(ev);
}

void ReplayRecorder::onSceneLoading(Engine& e, const std::string& name) {
    // Any scene load ends the running match, even a reload of the match scene, which then starts a
    // new recording below.
    finish();
    if (name != kMatchScene || held_) return;
    cur_ = Replay{};
    cur_.build = replayBuildId();
    if (arenaSeed_) {
        cur_.seed = *arenaSeed_;
        arenaSeed_.reset();
    } else {
        cur_.seed = (uint64_t(e.random().next()) << 32) | e.random().next();
    }
    // Reseeding here makes the match's draws depend on the recorded seed alone, not on how much
    // the source was used before.
    e.random().seed(cur_.seed);
    cur_.scene = name;
    if (e.hasStore()) {
        // A daily arena or a race plays its plan's stage, not the saved one.
        const MatchPlan* plan = MatchPlan::of(e);
        cur_.stage = plan && plan->active() ? plan->stage : Progress(e.store()).stage();
        coinsAtStart_ = Progress(e.store()).coins();
        for (Store::Entry& en : e.store().entries())
            if (en.isInt || maskedStoreValue(en.key, en.stringValue) == en.stringValue)
                cur_.store.push_back(std::move(en));  // credentials stay home
    }
    for (const char* f : kRecordedFlags)
        if (e.hasFlag(f)) cur_.flags.push_back(f);
    if (const MatchPlan* plan = MatchPlan::of(e); plan && plan->mode == MatchPlan::Mode::Race)
        cur_.flags.push_back(kRaceFlag);
    const Time& t = e.time();
    cur_.time = t.time;
    cur_.unscaledTime = t.unscaledTime;
    // The base for frame numbers: nextFrame() and onFrameBegin() both count from it.
    cur_.frameCount = t.frameCount;
    cur_.timeScale = t.timeScale;
    cur_.wallClockNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(e.clock().now().time_since_epoch())
            .count();
    if (input_) {
        // A finger, key or stick already held when the scene loads sends no new press, so its
        // state has to be saved with the start.
        InputState s = input_->state();
        ReplayInputState& in = cur_.input;
        in.hasTouch = s.hasTouch;
        in.phase = uint8_t(s.touch.phase);
        in.x = int32_t(std::lround(s.touch.position.x));
        in.y = int32_t(std::lround(s.touch.position.y));
        in.dx = int32_t(std::lround(s.touch.delta.x));
        in.dy = int32_t(std::lround(s.touch.delta.y));
        in.endPending = s.endPending;
        in.touchOnUi = s.touchOnUi;
        for (Key k : s.held) in.held.push_back(int32_t(k));
        in.stickX = int32_t(std::lround(s.stickGiven.x * 1000));
        in.stickY = int32_t(std::lround(s.stickGiven.y * 1000));
        in.screenW = int32_t(s.screen.x);
        in.screenH = int32_t(s.screen.y);
    }
    cur_.fixedFrameTime = fixedFrameTime_;
    recording_ = true;
}

void ReplayRecorder::onFrameBegin(Engine& e) {
    if (!recording_) return;
    cur_.frames = uint32_t(e.time().frameCount - cur_.frameCount);
    if (windowed_) cur_.frameMs.push_back(uint16_t(std::lround(e.time().unscaledDeltaTime * 1000)));
    // The frame has already begun, so the event takes the current number, not nextFrame().
    // feedNext() raises the flag again before that same frame runs.
    if (input_ && input_->wentToBackground) {
        ReplayEvent ev;
        ev.frame = cur_.frames;
        ev.kind = ReplayEvent::Kind::Background;
        cur_.events.push_back(ev);
    }
}

void ReplayRecorder::onRender(Engine& e) {
    if (!recording_) return;
    // Zero stands for "not over yet", so the first frame that shows the end is kept and later ones
    // do not move it.
    if (cur_.result.endFrame == 0 && matchOver(e)) cur_.result.endFrame = cur_.frames;
    // The results card may stay up for hours: the file stays small.
    if (cur_.frames >= kMaxReplayFrames ||
        cur_.events.size() >= (uint64_t(cur_.frames) + 1) * kMaxReplayEventsPerFrame ||
        (cur_.result.endFrame != 0 && cur_.frames - cur_.result.endFrame >= kReplayFramesAfterEnd))
        finish();
}

// Calling it with nothing recording does nothing. The flag drops first, so a call back into
// finish() from onRecorded_ returns at once.
void ReplayRecorder::finish() {
    if (!recording_) return;
    recording_ = false;
    // Input fed for a frame that never ran (the tap that asked for this, in the middle of a
    // frame) belongs to no frame of the match.
    while (!cur_.events.empty() && cur_.events.back().frame > cur_.frames) cur_.events.pop_back();
    // A flood of input within the frame that filled the recording: what a reader takes.
    uint64_t most = (uint64_t(cur_.frames) + 1) * kMaxReplayEventsPerFrame;
    if (cur_.events.size() > most) cur_.events.resize(size_t(most));
    // currentMatchResult() does not know the end frame and returns a fresh result, so the number
    // is carried across.
    uint32_t end = cur_.result.endFrame;
    cur_.result = currentMatchResult(e_, coinsAtStart_);
    cur_.result.endFrame = end;
    if (onRecorded_) onRecorded_(std::move(cur_));
    cur_ = Replay{};
}

// ---- Playback -------------------------------------------------------------------------

namespace {

// Tells the player playing in this engine, if any, that a scene is about to load.
class ReplayWatch : public EngineSystem {
public:
    ReplayPlayer* player = nullptr;
    void onSceneLoading(Engine&, const std::string&) override {
        if (player) player->beforeSceneLoad();
    }
};

// The watch belongs to the engine and outlasts a player, so a later player reuses it instead of
// adding another.
ReplayWatch& watchOf(Engine& e) {
    if (auto* w = e.system<ReplayWatch>()) return *w;
    return *e.addSystem(std::make_unique<ReplayWatch>());
}

}  // namespace

ReplayPlayer::ReplayPlayer(Engine& e, DrivenClock& clock, Replay r, std::optional<GhostEntry> ghost)
    : e_(e),
      clock_(clock),
      input_(e.system<InputSystem>()),
      r_(std::move(r)),
      ghost_(std::move(ghost)) {
    if (input_)
        input_->onFed = [this](const FedInput& f) {
            // True only while feedNext() runs, which tells the replay's own input from the
            // window's. Everything else is refused; all but screen sizes is passed to onLiveInput
            // first.
            if (feeding_) return true;
            if (onLiveInput && f.kind != FedInput::Kind::Screen) onLiveInput(f);
            return false;
        };
    watchOf(e_).player = this;
    start();
}

ReplayPlayer::~ReplayPlayer() {
    if (input_) input_->onFed = nullptr;
    watchOf(e_).player = nullptr;
}

// The next scene replaces the match the result is read from, so a copy is taken once the last
// frame has been reached. result() returns that copy from then on.
void ReplayPlayer::beforeSceneLoad() {
    if (!starting_ && !result_ && frame_ >= r_.frames) result_ = result();
}

// Also serves restart(), so it must reset everything an earlier run may have changed. The store is
// emptied first: a key absent from the recording must not linger and alter the match.
void ReplayPlayer::start() {
    Store& s = e_.store();
    for (const Store::Entry& en : s.entries()) s.deleteKey(en.key);
    for (const Store::Entry& en : r_.store)
        if (en.isInt)
            s.setInt(en.key, en.intValue);
        else
            s.setString(en.key, en.stringValue);
    // The stage played, which a daily arena or a race chose over the saved one.
    if (Progress(s).stage() != r_.stage) Progress(s).setStage(r_.stage);
    // Read after the recorded values are in, so the coins won are counted from the same base as in
    // the recording.
    coinsAtStart_ = Progress(s).coins();
    // The recording says what the match is: no plan of this engine's (a daily arena, a race)
    // may change it. A race's ghost runs alongside as in the race, on the recording's seed.
    if (MatchPlan* plan = MatchPlan::of(e_)) {
        // planRace() comes before the seed and stage, so the recording's values are the ones that
        // stand.
        plan->clear();
        if (ghost_) {
            plan->planRace(*ghost_);
            plan->seed = r_.seed;
            plan->stage = r_.stage;
        }
    }
    // Only the switches a match records: a file cannot set any other of the engine's.
    for (const char* f : kRecordedFlags)
        e_.setFlag(f, std::find(r_.flags.begin(), r_.flags.end(), f) != r_.flags.end());
    Time& t = e_.time();
    // Starts from a blank Time, so fields the recording does not carry keep nothing from earlier
    // frames.
    t = Time{};
    t.time = r_.time;
    t.unscaledTime = r_.unscaledTime;
    t.frameCount = r_.frameCount;
    t.timeScale = r_.timeScale;
    clock_.set(DateTime(
        std::chrono::duration_cast<DateTime::duration>(std::chrono::nanoseconds(r_.wallClockNs))));
    if (input_) {
        const ReplayInputState& in = r_.input;
        InputState st;
        // The phase is a plain number from the recording. One above Canceled drops the touch
        // instead of being cast to a phase that does not exist.
        st.hasTouch = in.hasTouch && in.phase <= uint8_t(TouchPhase::Canceled);
        st.touch.phase = st.hasTouch ? TouchPhase(in.phase) : TouchPhase::Began;
        st.touch.position = Vec2(float(in.x), float(in.y));
        st.touch.delta = Vec2(float(in.dx), float(in.dy));
        st.endPending = in.endPending;
        st.touchOnUi = in.touchOnUi;
        for (int32_t k : in.held)
            if (k >= 0 && k < int32_t(Key::Count)) st.held.insert(Key(k));
        st.stickGiven = Vec2(float(in.stickX), float(in.stickY)) / 1000.0f;
        if (in.screenW > 0 && in.screenH > 0)
            st.screen = Vec2(float(in.screenW), float(in.screenH));
        input_->restore(st);
    }
    // Seeded right before the load, as the recorder does when the scene begins loading, so draws
    // made during the load match too.
    e_.random().seed(r_.seed);
    frame_ = 0;
    next_ = 0;
    endFrame_ = 0;
    result_.reset();
    // Keeps beforeSceneLoad() from taking this load for the end of the match: with a recording of
    // 0 frames, frame_ >= frames already holds here.
    starting_ = true;
    try {
        e_.loadSceneNow(r_.scene);
    } catch (...) {
        starting_ = false;
        throw;
    }
    starting_ = false;
}

void ReplayPlayer::restart() {
    start();
}

// Counts up first, since recorded frames are numbered from 1. The events must be in frame order,
// because next_ only moves forward: with events at frames 1, 1 and 3, the first call feeds two,
// the second none and the third one.
float ReplayPlayer::feedNext() {
    ++frame_;
    feeding_ = true;
    // The flag holds for one frame only, unless a Background event below raises it again.
    if (input_) input_->wentToBackground = false;
    using K = ReplayEvent::Kind;
    for (; next_ < r_.events.size() && r_.events[next_].frame <= frame_; ++next_) {
        const ReplayEvent& ev = r_.events[next_];
        Vec2 at(float(ev.x), float(ev.y));
        // Handled before the input check, because the clock must move even in an engine without an
        // InputSystem.
        if (ev.kind == K::ClockStep) {
            clock_.advance(double(ev.x) / 1000.0);
            continue;
        }
        if (!input_) continue;
        // A key or a size no build makes is left out, not fed.
        if ((ev.kind == K::KeyDown || ev.kind == K::KeyUp) &&
            (ev.key < 0 || ev.key >= int32_t(Key::Count)))
            continue;
        if (ev.kind == K::Screen && (ev.x <= 0 || ev.y <= 0)) continue;
        switch (ev.kind) {
            case K::Down:
                input_->pointerDown(at);
                break;
            case K::Move:
                input_->pointerMove(at);
                break;
            case K::Up:
                input_->pointerUp(at);
                break;
            case K::KeyDown:
                input_->keyDown(Key(ev.key));
                break;
            case K::KeyUp:
                input_->keyUp(Key(ev.key));
                break;
            case K::Text:
                input_->typeText(ev.text);
                break;
            case K::Stick:
                input_->setPadStick(at / 1000.0f);
                break;
            case K::Screen:
                input_->setScreenSize(at);
                break;
            case K::Background:
                input_->wentToBackground = true;
                break;
            case K::ClockStep:
            case K::Count:
                break;
        }
    }
    feeding_ = false;
    float dt = r_.frameTime(frame_);
    // Comes on top of any ClockStep: a 16 ms frame with a step of 250 moves the wall clock 266 ms,
    // while the engine's frame is still given 16 ms.
    clock_.advance(dt);
    return dt;
}

// Notes the first frame that shows the end, by the same test as the recorder's onRender(), so the
// two end frames can be compared.
void ReplayPlayer::afterFrame() {
    if (endFrame_ == 0 && matchOver(e_)) endFrame_ = frame_;
}

float ReplayPlayer::playFrame() {
    const float dt = feedNext();
    e_.frame(dt);
    afterFrame();
    return dt;
}

// Prefers the copy taken as the match's scene was left; until then it reads the live match, so it
// can be asked at any frame.
ReplayResult ReplayPlayer::result() const {
    if (result_) return *result_;
    ReplayResult r = currentMatchResult(e_, coinsAtStart_);
    r.endFrame = endFrame_;
    return r;
}

}  // namespace chomp
