#pragma once
// A match as a replay: what decides it (the build, the arena seed, the stage, the saved
// values it reads, the engine's clocks at its start, each input event with the frame it was
// fed before, the frame times of a windowed run) and its result, for checking a playback.
//
// The file: "CHRP", a format version byte (a file of another version is refused: replays
// play on their own build anyway), the count of values and the length and CRC-32 of the
// coded body, then the body range-coded as binary decisions on adaptive probabilities, each
// kind of field on models of its own: a frame time as its step from the usual one, a drag's
// move as its step off the position a fit through its last frames predicts, event kinds by
// the one before. Touches are whole pixels (the input rounds them), a frame with nothing fed
// costs nothing, frame times are whole milliseconds: a 90-second match played by touch takes
// 2 to 3 KB.
//
// Recording and playing in an engine: app/replay_run.hpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/store/store.hpp"

namespace chomp {

constexpr uint8_t kReplayVersion = 2;
constexpr size_t kMaxReplayBytes = 1u << 20;       // a replay file read is refused past this
constexpr uint64_t kMaxReplaySymbols = 16u << 20;  // and one whose body holds more values
// A recording stops after an hour of frames at 60 Hz, or 20 s of them after the match ended.
constexpr uint32_t kMaxReplayFrames = 60 * 60 * 60;
constexpr uint32_t kReplayFramesAfterEnd = 20 * 60;
// And when its input events pass this many a frame on average (a player makes one or two).
constexpr uint64_t kMaxReplayEventsPerFrame = 16;

// What one input call fed into the input system, as the input system got it.
struct ReplayEvent {
    enum class Kind : uint8_t {
        Down,        // pointer pressed at (x, y), whole pixels, origin bottom left
        Move,        // pointer moved to (x, y): the last move of the frame
        Up,          // pointer released at (x, y)
        KeyDown,     // key: the input's Key
        KeyUp,       //
        Text,        // text typed (UTF-8)
        Stick,       // the pad's stick before its dead zone, (x, y) in thousandths
        Screen,      // the screen's size became (x, y) pixels
        Background,  // the app went to the background before this frame
        ClockStep,   // the wall clock moved x ms more than the frame's time (a long frame)
        Count
    };
    uint32_t frame = 1;  // the match's frame it was fed before: 1 is the first after its start
    Kind kind = Kind::Down;
    int32_t x = 0, y = 0;
    int32_t key = 0;
    std::string text;
    bool operator==(const ReplayEvent&) const = default;
};

// The input system's lasting state when the match began (a touch may still be held).
struct ReplayInputState {
    bool hasTouch = false;
    uint8_t phase = 0;  // TouchPhase
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    bool endPending = false;
    bool touchOnUi = false;
    std::vector<int32_t> held;       // keys held
    int32_t stickX = 0, stickY = 0;  // thousandths
    int32_t screenW = 540, screenH = 960;
    bool operator==(const ReplayInputState&) const = default;
};

// What the match ended with, for checking that a playback ends the same.
struct ReplayResult {
    int32_t score = 0;
    int32_t rank = 0;       // the player's place on the board, from 1 (0: none)
    int32_t coins = 0;      // saved coins gained over the match
    uint32_t endFrame = 0;  // the frame the match was over in (0: it never ended)
    bool operator==(const ReplayResult&) const = default;
};

// "score 120, rank 2, coins 3, over at frame 2710", for the log and messages.
std::string describeResult(const ReplayResult& r);

struct Replay {
    std::string build;  // the build's identity (replayBuildId)
    uint64_t seed = 0;  // the arena seed: the random source is seeded with it at the start
    int32_t stage = 0;  // the saved stage it was played at (0 is "Level 1")
    std::string scene = "game";
    std::vector<Store::Entry> store;  // the saved values at its start
    std::vector<std::string> flags;   // the run's switches ("autopilot", "careless")
    // The engine's clocks when the scene loaded: game and unscaled seconds, frame count,
    // time scale, and the wall clock in ns since the epoch.
    double time = 0, unscaledTime = 0;
    uint64_t frameCount = 0;
    float timeScale = 1;
    int64_t wallClockNs = 0;
    ReplayInputState input;
    // Frames played: each of fixedFrameTime seconds (headless and driven runs), or, for a
    // windowed run, frameMs[i] milliseconds for frame i + 1.
    uint32_t frames = 0;
    float fixedFrameTime = 1.0f / 60;
    std::vector<uint16_t> frameMs;
    std::vector<ReplayEvent> events;  // in the order fed, frames never decreasing
    ReplayResult result;
    bool operator==(const Replay&) const = default;

    // The frame time of frame n (from 1), in seconds.
    float frameTime(uint32_t n) const {
        return frameMs.empty() ? fixedFrameTime : float(frameMs[n - 1]) / 1000.0f;
    }
};

// This build's identity: a hash of what decides a match (the sources, the assets, the flags
// that change floating-point results), "+" when they had uncommitted changes.
std::string replayBuildId();

std::string encodeReplay(const Replay& r);

// What each part of a replay costs coded (head, frame times, event kinds, touches, drags,
// keys and stick): bits and values, for tools/replay_info.
struct ReplayCost {
    const char* stream;
    double bits;
    size_t values;
};
std::vector<ReplayCost> replayCosts(const Replay& r);

// A replay, or a one-line reason it cannot be read: not a replay, a version this build does
// not read, truncated, damaged (the checksum or a value out of range), or from another build
// (unless anyBuild: testers bisecting a replay over commits play it anyway).
std::variant<Replay, std::string> decodeReplay(std::string_view bytes, bool anyBuild = false);

// Reads and decodes a replay file (bounded like every file the game reads).
std::variant<Replay, std::string> loadReplay(const std::string& path, bool anyBuild = false);

}  // namespace chomp
