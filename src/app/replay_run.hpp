#pragma once
// Recording matches into replays and playing a replay in an engine.
//
// A match starts when its scene ("game") begins to load: the recorder then seeds the random
// source with the match's arena seed (given, or drawn from the source), and keeps the saved
// values, the clocks and the input's lasting state. From there it keeps every input call
// fed and each frame's time, until another scene loads or the run ends (finish()).
//
// Playback sets a freshly assembled engine (nothing loaded, on a store of its own that is not
// the player's) to that start, loads the scene, and before each frame feeds that frame's
// events and moves the driven wall clock by the frame's time: the match plays the same to its
// end. The input takes only what the replay feeds while it plays (the window's own input is
// passed to `onLiveInput` instead, for the playback's controls).
#include <functional>
#include <optional>

#include "app/replay.hpp"
#include "game/match_plan.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/wall_clock.hpp"

namespace chomp {

class InputSystem;

// The match now in the engine as its replay's result would say: score, rank, and the saved
// coins above `coinsAtStart`.
ReplayResult currentMatchResult(Engine& e, int32_t coinsAtStart);
// Whether the recording is of a race (the ghost raced is not kept with it).
bool recordedRace(const Replay& r);

class ReplayRecorder : public EngineSystem {
public:
    // `windowed`: frame times are whole milliseconds, kept frame by frame (the program makes
    // them so); else every frame is `fixedFrameTime`.
    ReplayRecorder(Engine& e, bool windowed, float fixedFrameTime,
                   std::function<void(Replay&&)> onRecorded);
    ~ReplayRecorder() override;

    // The next match's arena seed (once); otherwise each match draws its own. Not while held:
    // a replay's plan seeds its own match, not the next one recorded.
    void setArenaSeed(uint64_t seed) {
        if (!held_) arenaSeed_ = seed;
    }
    // The wall clock moved `ms` more than this coming frame's time (a long frame clamped).
    void clockStep(int32_t ms);
    // Ends the match being recorded, if any, handing it to onRecorded.
    void finish();
    bool recording() const { return recording_; }
    // While held (a replay plays in this engine) nothing is recorded and the input is left to
    // the player; on release the recorder takes the input again.
    void hold(bool on);

    void onFrameBegin(Engine&) override;
    void onRender(Engine&) override;
    void onSceneLoading(Engine&, const std::string& name) override;

private:
    void onFed(const struct FedInput& f);
    uint32_t nextFrame() const;
    Engine& e_;
    InputSystem* input_ = nullptr;
    bool windowed_;
    float fixedFrameTime_;
    std::function<void(Replay&&)> onRecorded_;
    std::optional<uint64_t> arenaSeed_;
    bool recording_ = false;
    bool held_ = false;
    Replay cur_;
    int32_t coinsAtStart_ = 0;
    int32_t screenW_ = 0, screenH_ = 0;
};

class ReplayPlayer {
public:
    // Sets the engine to the replay's start and loads its scene (throws LoadError as
    // loadSceneNow does). `clock` must be the engine's wall clock. A race's recording is
    // watched with `ghost`, the race's, alongside; with none it plays as a plain match.
    ReplayPlayer(Engine& e, DrivenClock& clock, Replay r, std::optional<GhostEntry> ghost = {});
    ~ReplayPlayer();

    // Feeds the coming frame's input and moves the wall clock; returns the frame's time.
    float feedNext();
    // After each frame: notes the frame the match ended in.
    void afterFrame();
    // One recorded frame: its input fed, the engine's frame run, its end noted; its time.
    float playFrame();
    // The recording ended where the match's scene was left: at the end of its last frame,
    // before the next scene's load (the engine's ReplayWatch calls it).
    void beforeSceneLoad();
    bool finished() const { return frame_ >= r_.frames; }
    uint32_t frame() const { return frame_; }
    const Replay& replay() const { return r_; }
    // Back to the start: the scene loads again from the replay's start.
    void restart();
    // The playback's result so far (at its last frame: the recording's, when it plays the
    // same).
    ReplayResult result() const;
    // What the window fed while the replay holds the input (keys and touches), for controls.
    std::function<void(const struct FedInput&)> onLiveInput;

private:
    void start();
    Engine& e_;
    DrivenClock& clock_;
    InputSystem* input_;
    Replay r_;
    std::optional<GhostEntry> ghost_;
    uint32_t frame_ = 0;
    size_t next_ = 0;
    uint32_t endFrame_ = 0;
    int32_t coinsAtStart_ = 0;
    bool feeding_ = false;
    bool starting_ = false;
    std::optional<ReplayResult> result_;  // taken when the last frame left the scene
};

}  // namespace chomp
