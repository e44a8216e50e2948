#pragma once
// A replay watched in the program: `--replay FILE`, or the results card's Replay of the match
// just finished. It holds the player, the bar over it (pause, double speed, back to the start,
// exit) and what it acts on between frames.
//
// The results card's Replay plays in the program's own engine, on a store in memory holding the
// recording's values (the player's store is not written: no coins twice, no best score), with
// the race's ghost alongside when the match was a race. Exit plays the rest of the recording
// unseen and silent, so the match stands again as it was at its results card; then the player's
// store, the engine's clocks and switches are put back as they were when Replay was pressed.
// Nothing of the recording's frames is kept by the engine's clocks: the program's input script
// and run limits count the run's own frames, not the engine's time.
#include <functional>
#include <memory>
#include <optional>

#include "app/replay_controls.hpp"
#include "app/replay_run.hpp"
#include "game/match_plan.hpp"
#include "platform/store/store.hpp"

namespace chomp {

class ReplayScreen {
public:
    // `withBar`: the bar is drawn and taps on it act (a window's run); keys act either way.
    ReplayScreen(Engine& e, DrivenClock& clock, bool withBar);
    ~ReplayScreen();
    ReplayScreen(const ReplayScreen&) = delete;
    ReplayScreen& operator=(const ReplayScreen&) = delete;

    // `--replay`: plays `r` at once; its exit ends the program. Throws LoadError.
    void play(Replay r);
    // The results card offers Replay of what `lastMatch` gives (the recorder's last match,
    // finished by holding it); exit comes back to the card.
    void offerResultsReplay(ReplayRecorder& recorder, std::function<const Replay*()> lastMatch);

    // Between the window's events and the frame: starts a replay asked for, acts on the bar's
    // presses. False when the program should end (exit from `--replay`).
    bool beforeFrame();
    // Runs the replay's frames for this step of the program: none while paused, two at double
    // speed. Returns the scaled game time they ran.
    double runFrames();
    // The wall clock moved `seconds` while the replay played (it is set back at exit and must
    // then stand where it would have).
    void wallClockPassed(double seconds);

    bool playing() const { return player_ != nullptr; }
    ReplayPlayer* player() { return player_.get(); }
    bool paused() const { return paused_; }
    bool fast() const { return fast_; }

private:
    void watch();
    void enterResultsReplay();
    void leaveResultsReplay();
    Engine& e_;
    DrivenClock& clock_;
    bool withBar_;
    std::unique_ptr<ReplayPlayer> player_;
    std::unique_ptr<ReplayControls> bar_;
    bool paused_ = false, fast_ = false;
    std::optional<ReplayControls::Press> press_;
    // The results card's Replay.
    ReplayRecorder* recorder_ = nullptr;
    std::function<const Replay*()> lastMatch_;
    bool wanted_ = false;
    std::unique_ptr<Store> playStore_;
    Store* playerStore_ = nullptr;
    Time timeBefore_;
    DateTime clockBefore_;
    double passed_ = 0;
    bool autopilotBefore_ = false, carelessBefore_ = false;
};

}  // namespace chomp
