#pragma once
// Game controllers through SDL's controller layer (any pad SDL knows, plugged in before or
// during the run): the left stick feeds InputSystem::padStick, the directional pad arrives as
// the arrow keys, A as Key::PadA, B as Back and Start as Key::PadStart.
#include <SDL2/SDL.h>

#include <map>

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"

namespace chomp {

class SdlGamepads {
public:
    explicit SdlGamepads(Log& log);
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Takes a controller event (true) or leaves it (false).
    bool handle(const SDL_Event& ev, InputSystem* in);
    // After the frame's events: the stick of the controller tilted furthest.
    void feedStick(InputSystem* in) const;
    int connected() const { return int(pads_.size()); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        Vec2 stick{0};
    };
    void release(Pad& pad, InputSystem* in);
    Log& log_;
    bool ready_ = false;
    std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace chomp
