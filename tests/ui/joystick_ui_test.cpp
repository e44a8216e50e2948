/*
 * Checks how the on-screen joystick shares touches and drawing order with canvas widgets. The
 * first test holds and drags it, then starts touches on a button to see that they stay with the
 * button. The second finds its colour in the draw list between two full-screen images.
 */
#include "ui_fixture.hpp"

namespace chomp::test {
namespace {

TEST_F(UiFixture, JoystickIsDrawnWhileHeldAndButtonsKeepTheirTouches) {
    auto* stick = engine.createObject("stick")->addComponent<Joystick>();
    auto* root = canvas();
    auto* clicker = engine.createObject("Target")->addComponent<Clicker>();
    // A button low on the screen, inside the joystick's area.
    button(box("Pause", root, {0, 0}, {0, 0}, {100, 100}, {200, 200}), clicker);
    frame();
    EXPECT_TRUE(draw().batches.size() == 1u) << "idle: only the button";

    input->pointerDown({540, 400});
    frame();
    // The stick points from where the touch began to where it is now: 60 to the right.
    input->pointerMove({600, 400});
    frame();
    EXPECT_TRUE(stick->touching());
    EXPECT_GT(stick->direction().x, 0);
    const UiDrawList& dl = draw();
    ASSERT_FALSE(dl.batches.empty());
    EXPECT_GT(dl.batches.back().vertices.size(), 6u * 2) << "base and knob discs";
    input->pointerUp({600, 400});
    frame();

    tap({100, 100});
    EXPECT_EQ(clicker->clicks, 1);
    input->pointerDown({100, 100});
    frame();
    // Dragging off the button does not hand the touch to the joystick.
    input->pointerMove({200, 100});
    frame();
    EXPECT_FALSE(stick->touching()) << "the touch began on a widget";
}

// A joystick in a canvas is drawn in its place there: a results screen or an ad after it
// covers it.
TEST_F(UiFixture, JoystickIsDrawnUnderWhatComesAfterIt) {
    auto* root = canvas();
    box("HUD", root, {0, 0}, {1, 1}, {0, 0}, {0, 0})->addComponent<Image>()->color =
        Color{0, 0, 1, 1};
    auto* stick = engine.createObject("Joystick", root)->addComponent<Joystick>();
    // Makes the ring appear without a touch.
    stick->showWhenIdle = true;
    stick->baseColor = Color{0, 1, 0, 1};
    box("Results", root, {0, 0}, {1, 1}, {0, 0}, {0, 0})->addComponent<Image>()->color =
        Color{1, 0, 0, 1};
    frame();
    // Gives the position in drawing order of the first vertex with this colour, or -1 if nothing
    // has it. A higher number is drawn later, so on top.
    auto firstOf = [&](Vec4 colour) {
        long i = 0;
        for (auto& b : draw().batches)
            for (auto& v : b.vertices) {
                if (v.color == colour) return i;
                ++i;
            }
        return -1L;
    };
    long hud = firstOf({0, 0, 1, 1}), ring = firstOf({0, 1, 0, 1}), results = firstOf({1, 0, 0, 1});
    ASSERT_GE(ring, 0);
    EXPECT_LT(hud, ring);
    EXPECT_LT(ring, results);
}

}  // namespace
}  // namespace chomp::test
