#pragma once
// Input state for one frame, filled by the window back end (or by tests) before the frame.
#include <functional>
#include <set>
#include <string>

#include "platform/core/engine.hpp"

namespace chomp {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0};  // screen pixels, origin at the bottom left
    Vec2 delta{0};
};

enum class Key {
    Left,
    Right,
    Up,
    Down,
    W,
    A,
    S,
    D,
    Escape,
    Back,
    Enter,
    Backspace,
    Delete,
    Home,
    End,
    Tab,
    F12,
    F3,  // the frame-time display
    Paste,
    Copy,
    Cut,
    SelectAll,
    Shift,
    PadA,      // a game controller's A (south) button: presses the button in focus
    PadStart,  // its Start button: pauses a match, presses the button in focus elsewhere
    Count
};

// One call fed to the input system, as it took it (for recording a match).
struct FedInput {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, Text, Stick, Screen };
    FedInput(Kind k, Vec2 v, Key key = Key::Count, std::string text = {})
        : kind(k), value(v), key(key), text(std::move(text)) {}
    Kind kind;
    Vec2 value;  // the pointer's position (whole pixels), the stick as given, the size
    Key key;
    std::string text;
};

// What lasts from one frame's input to the next (a held touch, held keys), for a recorded
// match to start from.
struct InputState {
    Touch touch;
    bool hasTouch = false;
    bool endPending = false;
    bool touchOnUi = false;
    std::set<Key> held;
    Vec2 stickGiven{0};
    Vec2 screen{540, 960};
};

class InputSystem : public EngineSystem {
public:
    // Touches: the first touch only (the mouse acts as the first touch on desktops).
    int touchCount() const { return hasTouch_ ? 1 : 0; }
    const Touch& touch(int /*i*/ = 0) const { return touch_; }
    bool keyHeld(Key k) const { return held_.count(k) > 0; }
    bool keyPressed(Key k) const { return pressed_.count(k) > 0; }  // this frame
    // The Back key of a phone or Escape on a desktop, pressed this frame and not yet taken
    // (a focused text field takes it to close its keyboard; a Back action takes it).
    bool backPressed() const {
        return !backTaken_ && (keyPressed(Key::Escape) || keyPressed(Key::Back));
    }
    void takeBack() { backTaken_ = true; }
    const std::string& textTyped() const { return text_; }  // UTF-8, this frame
    // A game controller's left stick (x right, y up, within the unit disc; zero inside its
    // dead zone). Its directional pad arrives as the arrow keys and B as Back.
    Vec2 padStick() const { return padStick_; }
    Vec2 screenSize() const { return screen_; }

    // Fed by back ends and tests. Call beginFeed once per frame before feeding; a feed call
    // without it (or a frame without any feeding) begins the frame's feed by itself, so a
    // touch never stays in Began for two frames. A press and release within one frame is
    // reported as Began in this frame and Ended in the next, so no tap is lost. Every
    // keyDown counts as a press, auto-repeats included (back ends forward repeats only for
    // editing keys).
    void beginFeed();
    void pointerDown(Vec2 pos);
    void pointerMove(Vec2 pos);
    void pointerUp(Vec2 pos);
    void keyDown(Key k);
    void keyUp(Key k);
    void typeText(const std::string& utf8);
    void setPadStick(Vec2 stick);
    // A press counted in this frame by a system that runs after the feed (the UI turns a
    // controller's Start into Back during play).
    void addPress(Key k) { pressed_.insert(k); }
    void setScreenSize(Vec2 s);
    // Every feed call above (a screen size or stick only when it changes) is passed here
    // first; while it is set, pointer positions are rounded to whole pixels and the stick to
    // thousandths, so that a recorded match plays back exactly. False drops the call (a
    // replay holds the input while it plays).
    std::function<bool(const FedInput&)> onFed;
    // Between frames (after one, before the next one's feed).
    InputState state() const;
    void restore(const InputState& s);
    std::string clipboard;
    bool clipboardWritten = false;  // set when the UI copied into `clipboard`, for the back end

    // Set by the UI: a text field has the focus (back ends start SDL text input / the
    // on-screen keyboard), and the current touch began on a widget (the joystick ignores it).
    bool textInputActive = false;
    bool touchOnUi = false;
    // Set by the window for the frame after the app went to the background (a phone's other
    // app, a hidden browser page): a match pauses.
    bool wentToBackground = false;

    void onFrameBegin(Engine&) override;

private:
    Touch touch_;
    bool hasTouch_ = false;
    bool endedLastFrame_ = false;
    bool movedThisFrame_ = false;
    bool endPending_ = false;  // released in the frame it began: Ended comes next frame
    bool fed_ = false;         // beginFeed ran for the coming frame
    bool backTaken_ = false;
    std::set<Key> held_, pressed_;
    std::string text_;
    Vec2 padStick_{0};
    Vec2 stickGiven_{0};
    Vec2 screen_{540, 960};
};

}  // namespace chomp
