// Moving through a screen's buttons with a game controller (or the arrow keys), and the
// controller's stick steering where an on-screen joystick does.
#include "ui_fixture.hpp"

namespace chomp::test {
namespace {

// A menu of three buttons in a column and one to the right of the middle one, the middle
// one the largest:
//          [Top]
//      [  Middle  ]  [Side]
//          [Bottom]
struct PadMenu : UiFixture {
    PadMenu() {
        root = canvas();
        for (int i = 0; i < 4; ++i) clickers[i] = engine.createObject("T")->addComponent<Clicker>();
        top = button(centred("Top", root, {0, 300}, {200, 100}), clickers[0])->object();
        middle = button(centred("Middle", root, {0, 0}, {400, 150}), clickers[1])->object();
        side = button(centred("Side", root, {400, 0}, {150, 100}), clickers[2])->object();
        bottom = button(centred("Bottom", root, {0, -300}, {200, 100}), clickers[3])->object();
        frame();
    }
    void press(Key k) {
        input->keyDown(k);
        frame();
        input->keyUp(k);
        frame();
    }
    void flick(Vec2 stick) {
        input->setPadStick(stick);
        frame();
        input->setPadStick(Vec2(0));
        frame();
    }
    int clicksOf(int i) const { return clickers[i]->clicks; }
    GameObject* root;
    Clicker* clickers[4];
    GameObject *top, *middle, *side, *bottom;
};

TEST_F(PadMenu, TheFirstPressShowsTheFocusOnTheLargestButtonAndTheNextPressesIt) {
    EXPECT_EQ(ui->navigationFocus(), nullptr) << "no ring for a player who has not used a pad";
    press(Key::PadA);
    EXPECT_EQ(ui->navigationFocus(), middle);
    EXPECT_EQ(clicksOf(1), 0) << "the first press only shows where the focus is";
    press(Key::PadA);
    EXPECT_EQ(clicksOf(1), 1);
    press(Key::PadStart);  // Start presses the focus too, off the match
    EXPECT_EQ(clicksOf(1), 2);
}

TEST_F(PadMenu, ThePadAndTheArrowsMoveTheFocusToTheNearestButtonThatWay) {
    press(Key::Down);  // shows the focus first
    ASSERT_EQ(ui->navigationFocus(), middle);
    struct Step {
        Key key;
        GameObject** to;
    };
    for (Step s : {Step{Key::Up, &top}, Step{Key::Up, &top}, Step{Key::Down, &middle},
                   Step{Key::Right, &side}, Step{Key::Right, &side}, Step{Key::Left, &middle},
                   Step{Key::Down, &bottom}}) {
        press(s.key);
        EXPECT_EQ(ui->navigationFocus(), *s.to) << (*s.to)->name();
    }
    // The stick moves it once per flick, not once per frame while held.
    input->setPadStick(Vec2(0, 1));
    frames(10);
    EXPECT_EQ(ui->navigationFocus(), middle);
    input->setPadStick(Vec2(0));
    frame();
    flick(Vec2(0.2f, 0.9f));
    EXPECT_EQ(ui->navigationFocus(), top);
    press(Key::Enter);
    EXPECT_EQ(clicksOf(0), 1);
}

TEST_F(PadMenu, AFullScreenLayerThatTakesTouchesKeepsThePadOffWhatIsUnderIt) {
    // An advert's canvas: a backdrop over the whole screen, its close button on top.
    auto* ad = canvas("Ad");
    ad->getComponent<Canvas>()->sortOrder = 100;
    auto* backdrop = box("Backdrop", ad, Vec2(0), Vec2(1), Vec2(0), Vec2(0));
    backdrop->addComponent<Image>();
    Clicker* close = engine.createObject("C")->addComponent<Clicker>();
    auto* closeBtn = button(centred("Close", ad, {400, 800}, {100, 100}), close)->object();
    frame();
    press(Key::PadA);
    EXPECT_EQ(ui->navigationFocus(), closeBtn);
    press(Key::Down);
    EXPECT_EQ(ui->navigationFocus(), closeBtn) << "nothing under the advert takes the focus";
    press(Key::PadA);
    EXPECT_EQ(close->clicks, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(clicksOf(i), 0);
}

TEST_F(PadMenu, WhileAJoystickSteersThePadSteersAndStartIsBack) {
    auto* stickObj = engine.createObject("Stick");
    auto* joystick = stickObj->addComponent<Joystick>();
    frame();
    input->setPadStick(Vec2(1, 0));
    frame();
    EXPECT_NEAR(joystick->direction().x, 1, 1e-5);
    EXPECT_EQ(ui->navigationFocus(), nullptr) << "the stick steers; it moves no focus";
    // A small tilt inside the dead zone is no input at all.
    input->setPadStick(Vec2(0.1f, 0.1f));
    frame();
    EXPECT_EQ(joystick->direction(), Vec2(0));

    input->keyDown(Key::PadStart);
    frame();
    EXPECT_TRUE(input->backPressed()) << "Start pauses a match as Back does";
    input->keyUp(Key::PadStart);
    frame();
    EXPECT_FALSE(input->backPressed());

    // Paused (time stands still): the pad moves through the pause screen's buttons.
    engine.time().timeScale = 0;
    press(Key::PadA);
    EXPECT_EQ(ui->navigationFocus(), middle);
    engine.time().timeScale = 1;
}

TEST_F(PadMenu, ATouchHidesTheRingAndTheRingIsDrawnAroundTheFocus) {
    press(Key::PadA);
    ASSERT_EQ(ui->navigationFocus(), middle);
    size_t withRing = 0;
    for (auto& b : draw().batches) withRing += b.vertices.size();
    tap({100, 100});  // on nothing
    EXPECT_EQ(ui->navigationFocus(), nullptr);
    size_t without = 0;
    for (auto& b : draw().batches) without += b.vertices.size();
    EXPECT_EQ(withRing, without + 4 * 6) << "four bars of two triangles";
}

}  // namespace
}  // namespace chomp::test
