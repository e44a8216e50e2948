#pragma once
// Scripted input: a JSON array of timed steps played through the InputSystem, exactly as a
// window feeds a real finger, mouse or keyboard (`chomp --input FILE`).
//
//   [{"at": 3.2, "tap": "Canvas/Menu/Start"},        press and release at the centre of a
//                                                     UI object, named by its path
//    {"at": 4, "touch": "begin", "x": 540, "y": 1500}, "move" and "end" likewise; x, y in the
//                                                     1080 x 1920 reference layout, origin at
//                                                     the top left
//    {"at": 5, "key": "Escape"},                     press, released the next frame
//    {"at": 5, "text": "Zoë"},                       typed text, any Unicode
//    {"at": 6, "screenshot": "shot.png"}]            the frame reaching that time, as PNG
//                                                     (the program needs a window for it)
//
// "at" is seconds of the run's unscaled time since it started (a replay watched in the run
// does not set it back) and never goes back. The input sees one touch change per frame (as
// from a real screen): a step that finds the touch already changed in the frame waits for the
// next, and every later step waits behind it. A script
// with a screenshot is refused by `--headless` before it starts (SDL_VIDEODRIVER=offscreen
// draws with no display); headless with no limit, the run ends a second after the last step.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.hpp"

namespace chomp {

struct InputStep {
    enum class Kind { Tap, TouchBegin, TouchMove, TouchEnd, Key, Text, Screenshot };
    int number = 0;  // 1-based place in the file, for messages
    double at = 0;
    Kind kind = Kind::Tap;
    std::string target;  // Tap: object path
    Vec2 position{0};    // touches: reference layout, origin top left
    Key key = Key::Escape;
    std::string text;  // Text: what is typed; Screenshot: the PNG file
};

// One line naming the file and the step: "demo.json: step 3: unknown key \"Esc\"".
struct InputScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws InputScriptError for anything but a valid script.
std::vector<InputStep> parseInputScript(const std::string& jsonText, const std::string& label);
std::vector<InputStep> loadInputScript(const std::string& file);  // the label is the file name

// The name a step uses for a key ("Escape", "Backspace", ...); nullopt for an unknown name.
std::optional<Key> keyByName(const std::string& name);

// A point of the 1080 x 1920 reference layout (origin top left) on a screen of that size
// (pixels, origin bottom left), the way a root canvas places it.
Vec2 referenceToScreen(Vec2 reference, Vec2 screen);

class InputScript {
public:
    explicit InputScript(std::vector<InputStep> steps) : steps_(std::move(steps)) {}

    // Where the UI object at that path stands: its centre in screen pixels (origin bottom
    // left); nullopt when there is no such object switched on.
    using Locate = std::function<std::optional<Vec2>(const std::string& path)>;

    // Feeds what is due by `now` (the unscaled time the coming frame reaches). Call it after
    // any window events and before the frame. A tap on an object that is not there logs one
    // error line and counts as a failure.
    void feed(InputSystem& in, double now, const Locate& locate, Log& log);

    bool done() const {
        return next_ >= steps_.size() && !tapEnd_ && keyUps_.empty() && shots_.empty();
    }
    // The screenshot steps fed with the coming frame: to be written once it is drawn.
    std::vector<InputStep> takeScreenshots() { return std::exchange(shots_, {}); }
    // The first screenshot step, for a run that cannot take them to refuse the script.
    const InputStep* firstScreenshot() const;
    void countFailure() { ++failures_; }
    int failures() const { return failures_; }
    double lastTime() const { return steps_.empty() ? 0 : steps_.back().at; }

private:
    std::vector<InputStep> steps_;
    size_t next_ = 0;
    std::optional<Vec2> tapEnd_;  // a tap's release, due the frame after its press
    std::vector<Key> keyUps_;     // released the frame after their press
    std::vector<InputStep> shots_;
    Vec2 lastTouch_{0};
    int failures_ = 0;
};

}  // namespace chomp
