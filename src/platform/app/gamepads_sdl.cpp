/*
 * Turns SDL controller events into key events and one stick direction for the game's input. Mapped
 * buttons go out as soon as handle() sees them, while stick movement is only stored per controller
 * until feedStick() passes on the strongest, so that call belongs after the frame's events.
 * Controllers are kept by SDL instance id, and each stored handle is closed on removal or in the
 * destructor.
 */
#include "platform/app/gamepads_sdl.hpp"

#include <optional>
#include <string>

namespace chomp {

namespace {

std::optional<Key> mapButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return Key::PadA;
        case SDL_CONTROLLER_BUTTON_B:
            return Key::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return Key::PadStart;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::Right;
        default:
            return std::nullopt;
    }
}

// Each sign has its own divisor because the range is lopsided: -32768 gives exactly -1 and 32767
// exactly 1.
float axis(Sint16 v) {
    return v < 0 ? float(v) / 32768.0f : float(v) / 32767.0f;
}

}  // namespace

SdlGamepads::SdlGamepads(Log& log) : log_(log) {
    // Controllers already plugged in arrive as "added" events, like those plugged in later.
    ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!ready_) log_.debug(std::string("no game controllers: ") + SDL_GetError());
}

SdlGamepads::~SdlGamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Lifts every key mapButton can return, as a button held at removal might otherwise stay down; a
// key added there must be added here too.
void SdlGamepads::release(Pad& pad, InputSystem* in) {
    pad.stick = Vec2(0);
    if (!in) return;
    for (Key k : {Key::PadA, Key::Back, Key::PadStart, Key::Up, Key::Down, Key::Left, Key::Right})
        in->keyUp(k);
}

bool SdlGamepads::handle(const SDL_Event& ev, InputSystem* in) {
    switch (ev.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
            if (!c) {
                log_.warning(std::string("a game controller did not open: ") + SDL_GetError());
                return true;
            }
            // The added event carries a device index, but later events carry the instance id, so
            // the map needs the latter.
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (pads_.count(id)) {  // announced twice: keep the first handle
                // SDL counts opens of one device, so this undoes only the second open and the
                // stored handle stays valid.
                SDL_GameControllerClose(c);
                return true;
            }
            pads_[id].controller = c;
            const char* name = SDL_GameControllerName(c);
            log_.info(std::string("game controller connected: ") + (name ? name : "unnamed"));
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(ev.cdevice.which);
            if (it == pads_.end()) return true;
            release(it->second, in);
            SDL_GameControllerClose(it->second.controller);
            pads_.erase(it);
            log_.info("game controller disconnected");
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Without an input system the event still counts as taken.
            if (!in || !pads_.count(ev.cbutton.which)) return true;
            if (auto k = mapButton(ev.cbutton.button)) {
                if (ev.type == SDL_CONTROLLERBUTTONDOWN)
                    in->keyDown(*k);
                else
                    in->keyUp(*k);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(ev.caxis.which);
            if (it == pads_.end()) return true;
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                it->second.stick.x = axis(ev.caxis.value);
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                it->second.stick.y = -axis(ev.caxis.value);  // SDL's y grows downwards
            return true;
        }
        default:
            return false;
    }
}

void SdlGamepads::feedStick(InputSystem* in) const {
    if (!in) return;
    // Starting from zero means that with no controllers left the stick is reported centred; on
    // equal tilt the lower id wins.
    Vec2 best(0);
    for (auto& [id, pad] : pads_)
        if (glm::length(pad.stick) > glm::length(best)) best = pad.stick;
    in->setPadStick(best);
}

}  // namespace chomp
