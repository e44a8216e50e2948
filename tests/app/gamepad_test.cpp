// Game controllers through the SDL back end, with SDL's virtual controller standing in for a
// real one: plugged in and out while the program runs, buttons and stick reach the input.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/app/gamepads_sdl.hpp"

namespace chomp {
namespace {

struct Gamepads : ::testing::Test {
    Gamepads() {
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");  // only the virtual pad
        log.setEcho(false);
        pads = std::make_unique<SdlGamepads>(log);
    }
    ~Gamepads() override {
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        pads.reset();
    }
    // What a frame of the window does with the events that came in.
    void pump() {
        input.beginFeed();
        SDL_JoystickUpdate();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) pads->handle(ev, &input);
        pads->feedStick(&input);
        input.onFrameBegin(engine);  // the feed is over: the next pump is the next frame
    }
    void plugIn() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "test pad";
        index = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(index, 0) << SDL_GetError();
        pump();
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        ASSERT_NE(joystick, nullptr);
    }
    Log log;
    Engine engine{EngineOptions{}};
    InputSystem input;
    std::unique_ptr<SdlGamepads> pads;
    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(Gamepads, APadPluggedInWhileRunningSteersAndPressesAndLetsGoWhenUnplugged) {
    EXPECT_EQ(pads->connected(), 0);
    plugIn();
    EXPECT_EQ(pads->connected(), 1);

    struct Case {
        SDL_GameControllerButton button;
        Key key;
    };
    for (Case c :
         {Case{SDL_CONTROLLER_BUTTON_A, Key::PadA}, Case{SDL_CONTROLLER_BUTTON_B, Key::Back},
          Case{SDL_CONTROLLER_BUTTON_START, Key::PadStart},
          Case{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
          Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left}}) {
        SDL_JoystickSetVirtualButton(joystick, c.button, 1);
        pump();
        EXPECT_TRUE(input.keyPressed(c.key)) << int(c.key);
        EXPECT_TRUE(input.keyHeld(c.key)) << int(c.key);
        SDL_JoystickSetVirtualButton(joystick, c.button, 0);
        pump();
        EXPECT_FALSE(input.keyHeld(c.key)) << int(c.key);
    }

    // Stick pushed up and right: y grows upwards, as on screen.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pump();
    EXPECT_GT(input.padStick().x, 0.6f);
    EXPECT_GT(input.padStick().y, 0.6f);

    // Unplugged with the stick pushed and a button held: nothing stays stuck.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    pump();
    ASSERT_TRUE(input.keyHeld(Key::Down));
    SDL_JoystickDetachVirtual(index);
    index = -1;
    pump();
    EXPECT_EQ(pads->connected(), 0);
    EXPECT_FALSE(input.keyHeld(Key::Down));
    EXPECT_EQ(input.padStick(), Vec2(0));
}

}  // namespace
}  // namespace chomp
