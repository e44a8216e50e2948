/*
 * Feeds raw pointer and key events into an InputSystem, runs an engine frame, and checks what
 * touches, keys and the joystick then report. Fed events show up only after frame(), so each test
 * feeds first, steps once and then reads. The joystick tests reuse the input fixture and add a
 * stick that reads the same InputSystem. Screen y grows upward here, so a drag to a smaller y
 * steers towards -1.
 */
#include <gtest/gtest.h>

#include "platform/input/joystick.hpp"

namespace chomp::test {
namespace {

struct InputFixture : ::testing::Test {
    InputFixture() : engine(EngineOptions{CHOMP_TEST_DATA}) {
        // gtest builds a new fixture for each test while the registry is shared, so the static
        // flag limits registration to once per process.
        static bool registered = false;
        if (!registered) registerInputComponents(registry());
        registered = true;
        engine.log().setEcho(false);
        // The engine owns the system; input is a plain pointer that is good only while engine
        // lives.
        input = engine.addSystem(std::make_unique<InputSystem>());
        input->setScreenSize({540, 960});
    }
    void frame() { engine.frame(1.0f / 60); }
    TouchPhase phase() const { return input->touch().phase; }
    Engine engine;
    InputSystem* input;
};

TEST_F(InputFixture, TouchPhasesMoveOnFrameByFrame) {
    EXPECT_EQ(input->touchCount(), 0);
    input->pointerMove({5, 5});  // hovering mouse: no touch
    frame();
    EXPECT_EQ(input->touchCount(), 0);

    input->pointerDown({10, 20});
    frame();
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(phase(), TouchPhase::Began);
    EXPECT_EQ(input->touch().position, Vec2(10, 20));
    frame();  // nothing fed: the touch is held still
    EXPECT_EQ(phase(), TouchPhase::Stationary);
    // Moves fed within one frame merge: the delta runs from the last frame's (10, 20) to the final
    // (20, 25), giving (10, 5).
    input->pointerMove({15, 20});
    input->pointerMove({20, 25});
    frame();
    EXPECT_EQ(phase(), TouchPhase::Moved);
    EXPECT_EQ(input->touch().delta, Vec2(10, 5));
    frame();
    EXPECT_EQ(phase(), TouchPhase::Stationary);
    EXPECT_EQ(input->touch().delta, Vec2(0));
    // An ended touch is still counted for one frame, so its last position can be read before it
    // disappears.
    input->pointerUp({30, 30});
    frame();
    EXPECT_EQ(phase(), TouchPhase::Ended);
    EXPECT_EQ(input->touch().position, Vec2(30, 30));
    frame();
    EXPECT_EQ(input->touchCount(), 0);
}

TEST_F(InputFixture, ATapWithinOneFrameIsSeenBeganThenEnded) {
    input->beginFeed();
    // Both events come before a single frame. The release is held back a frame, otherwise a quick
    // tap would never be seen as Began.
    input->pointerDown({1, 1});
    input->pointerUp({1, 1});
    frame();
    EXPECT_EQ(phase(), TouchPhase::Began);
    frame();
    EXPECT_EQ(phase(), TouchPhase::Ended);
    frame();
    EXPECT_EQ(input->touchCount(), 0);
}

TEST_F(InputFixture, KeysArePressedForOneFrameAndHeldUntilReleased) {
    input->keyDown(Key::Escape);
    input->typeText("αβ");
    frame();
    EXPECT_TRUE(input->keyPressed(Key::Escape));
    EXPECT_TRUE(input->backPressed());
    EXPECT_TRUE(input->keyHeld(Key::Escape));
    EXPECT_EQ(input->textTyped(), "αβ");
    frame();
    EXPECT_FALSE(input->keyPressed(Key::Escape));
    EXPECT_TRUE(input->keyHeld(Key::Escape));
    EXPECT_EQ(input->textTyped(), "");
    input->keyUp(Key::Escape);
    // Escape is released and Back pressed in the same frame, so backPressed() can only come from
    // Back here.
    input->keyDown(Key::Back);
    frame();
    EXPECT_FALSE(input->keyHeld(Key::Escape));
    EXPECT_TRUE(input->backPressed()) << "the phone's Back key too";
}

struct JoystickFixture : InputFixture {
    JoystickFixture() {
        stick = engine.createObject("stick")->addComponent<Joystick>();
        frame();
    }
    Joystick* stick;
};

TEST_F(JoystickFixture, DragOnTheLowerScreenSteersWithinTheUnitDisc) {
    // Radius 160 reference pixels is 80 screen pixels at 540 x 960.
    input->pointerDown({200, 200});
    frame();
    EXPECT_TRUE(stick->touching());
    EXPECT_EQ(stick->direction(), Vec2(0));
    EXPECT_FLOAT_EQ(stick->radiusPixels(), 80);
    struct Case {
        Vec2 at, dir;
    };
    // The finger stays down through all cases, so each is measured from the base at (200, 200): 40
    // pixels right gives 40 / 80 = 0.5, while 200 pixels right is cut to 1. (140, 260) is about
    // 84.9 pixels away, just past the radius, so it is cut to the unit diagonal.
    for (Case c : {Case{{240, 200}, {0.5f, 0}}, Case{{200, 120}, {0, -1}}, Case{{400, 200}, {1, 0}},
                   Case{{300, 300}, {0.7071f, 0.7071f}}, Case{{140, 260}, {-0.7071f, 0.7071f}}}) {
        input->pointerMove(c.at);
        frame();
        Vec2 d = stick->direction();
        EXPECT_NEAR(d.x, c.dir.x, 1e-3) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(d.y, c.dir.y, 1e-3) << c.at.x << "," << c.at.y;
        EXPECT_LE(glm::length(d), 1.0001f);
        EXPECT_LE(glm::length(stick->knobPosition() - stick->basePosition()), 80.001f);
    }
    input->pointerUp({140, 260});
    frame();
    EXPECT_FALSE(stick->touching());
    EXPECT_EQ(stick->direction(), Vec2(0));
}

TEST_F(JoystickFixture, TouchesHighUpOrOnWidgetsAreNotTheStick) {
    input->pointerDown({270, 900});  // above the lower 60 %
    frame();
    input->pointerMove({350, 900});
    frame();
    EXPECT_FALSE(stick->touching());
    EXPECT_EQ(stick->direction(), Vec2(0));
    input->pointerUp({350, 900});
    frame();

    // At y = 100 the touch is well inside the stick's area, so only touchOnUi can keep the stick
    // from taking it.
    input->pointerDown({270, 100});
    input->touchOnUi = true;  // what the UI says when the touch began on a widget
    frame();
    input->pointerMove({350, 100});
    frame();
    EXPECT_FALSE(stick->touching());
}

TEST_F(JoystickFixture, ArrowKeysAndWasdGiveTheSameDirections) {
    struct Case {
        std::vector<Key> keys;
        Vec2 dir;
    };
    const float h = 0.70710678f;
    for (const Case& c : {Case{{Key::Right}, {1, 0}}, Case{{Key::A}, {-1, 0}},
                          Case{{Key::W}, {0, 1}}, Case{{Key::Down}, {0, -1}},
                          Case{{Key::Up, Key::D}, {h, h}}, Case{{Key::S, Key::Left}, {-h, -h}},
                          Case{{Key::Left, Key::Right}, {0, 0}}, Case{{}, {0, 0}}}) {
        for (Key k : c.keys) input->keyDown(k);
        frame();
        Vec2 d = stick->direction();
        EXPECT_NEAR(d.x, c.dir.x, 1e-5);
        EXPECT_NEAR(d.y, c.dir.y, 1e-5);
        // These releases are seen in the next case's frame, together with its key presses. The
        // empty last case shows that nothing stays held.
        for (Key k : c.keys) input->keyUp(k);
    }
}

}  // namespace
}  // namespace chomp::test
