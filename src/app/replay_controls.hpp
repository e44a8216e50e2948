#pragma once
// The controls drawn over a replay in a window: pause, double speed, back to the start, and
// out. They take no touch from the match (the replay holds the input): the program tests the
// window's own taps against them.
#include <optional>
#include <string>

#include "platform/core/engine.hpp"

namespace chomp {

class ReplayControls {
public:
    enum class Press { Pause, Fast, Start, Leave };
    // Builds them on a canvas above the game's (kept through the replay's scene loads).
    explicit ReplayControls(Engine& e);
    ~ReplayControls();
    ReplayControls(const ReplayControls&) = delete;
    ReplayControls& operator=(const ReplayControls&) = delete;
    // The control under a tap at `at` (screen pixels, origin bottom left), if any.
    std::optional<Press> at(Vec2 at) const;
    // What the labels say: paused or playing, at which speed, the frame of how many.
    void show(bool paused, bool fast, uint32_t frame, uint32_t frames);
    // What the progress line calls the replay ("REPLAY").
    void setTitle(std::string title) { title_ = std::move(title); }

private:
    Engine& e_;
    ObjectRef root_;
    ObjectRef buttons_[4];
    ObjectRef pauseLabel_, fastLabel_, progress_;
    std::string title_ = "REPLAY";
};

}  // namespace chomp
