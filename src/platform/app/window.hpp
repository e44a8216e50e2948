#pragma once
// The window back end: an SDL2 window with an OpenGL 3.3 context (or SDL's offscreen
// driver), feeding input and presenting frames rendered by the renderer.
#include <memory>
#include <string>

#include "platform/core/engine.hpp"

namespace chomp {

struct WindowOptions {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    std::string title = "Chomp";
    // Multisampling: 0 (off), 2 or 4 samples; -1 for the device's default: 4 on a graphics
    // card, off on a software renderer, on the offscreen driver and in a phone's browser.
    int msaa = -1;
};

class Window {
public:
    virtual ~Window() = default;
    // Reads events into the engine's InputSystem; false once the window was closed.
    virtual bool pumpEvents(Engine& e) = 0;
    // Renders the engine's scene and user interface, and shows the frame.
    virtual void present(Engine& e) = 0;
    // Writes the last rendered frame as PNG; false (and one log line) on failure.
    virtual bool screenshot(const std::string& pngPath) = 0;
    virtual int drawCalls() const = 0;
    // Whether presenting waits for the display; a window that does not is held to a frame
    // cap by the main loop.
    virtual bool paced() const = 0;
};

// Tells the player why the game cannot start, in a message box where there is a display
// (one line on standard error is the caller's). Does nothing where no box can be shown.
void showStartProblem(const std::string& title, const std::string& text);

// nullptr and one error line in the log when no window can be opened (no display).
std::unique_ptr<Window> openWindow(Engine& e, const WindowOptions& opts);

}  // namespace chomp
