/*
 * Drives a UI button with simulated touches and keys and checks which clicks reach their target.
 * The touch and key tests queue events on input, run frames to have them handled, then read a
 * Clicker component that counts calls and keeps the last argument. Colour tests read the vertices
 * of the draw list instead. Several tests surround the same button with a Back key, a text field,
 * an overlay canvas or a covering panel to settle who gets an input first. The last two cover the
 * action bindings: loading them from scene JSON, reporting broken ones and copying them with their
 * objects.
 */
#include "platform/data/json.hpp"
#include "platform/ui/back_key.hpp"
#include "ui_fixture.hpp"

namespace chomp::test {
namespace {

// Common start: one canvas and one button whose binding passes 7 to the clicker. The button spans
// x 440 to 640 and y 910 to 1010, which the coordinates in the tests rely on.
struct Buttons : UiFixture {
    Buttons() {
        root = canvas();
        clicker = engine.createObject("Target")->addComponent<Clicker>();
        // A 200 x 100 button centred at (540, 960).
        btn = button(centred("Btn", root, {0, 0}, {200, 100}), clicker, 7);
        frame();
    }
    GameObject* root;
    Clicker* clicker;
    Button* btn;
};

TEST_F(Buttons, TapClicksOnlyWhenPressAndReleaseAreBothInside) {
    struct Case {
        Vec2 down, up;
        int clicks;
    };
    // The second case goes from (445, 915) to (635, 1005), near opposite corners, so a long drag
    // that stays inside still counts. The last two leave or enter the button at x = 800 and must
    // give nothing.
    for (Case c : {Case{{540, 960}, {540, 960}, 1}, Case{{445, 915}, {635, 1005}, 1},
                   Case{{300, 960}, {300, 960}, 0}, Case{{540, 960}, {800, 960}, 0},
                   Case{{800, 960}, {540, 960}, 0}}) {
        // The cases share one clicker, so the count starts again for each.
        clicker->clicks = 0;
        input->pointerDown(c.down);
        frame();
        input->pointerUp(c.up);
        frame();
        EXPECT_EQ(clicker->clicks, c.clicks) << c.down.x << "," << c.down.y << " -> " << c.up.x;
    }
    EXPECT_EQ(clicker->lastArg, 7);
}

TEST_F(Buttons, QuickTapWithinOneFrameStillClicksOnce) {
    input->pointerDown({540, 960});
    input->pointerUp({540, 960});
    // Both events wait in the same frame; the further frames show that the click is not repeated.
    frames(3);
    EXPECT_EQ(clicker->clicks, 1);
}

TEST_F(Buttons, PressedTintWhileHeldAndDisabledTintWhenNotInteractable) {
    input->pointerDown({540, 960});
    frame();
    EXPECT_TRUE(btn->pressed());
    // The button's image is the first thing drawn, so vertex 0 carries its tint. A white image
    // shows the tint's own colour.
    EXPECT_EQ(draw().batches[0].vertices[0].color, btn->pressedTint.vec());
    input->pointerUp({540, 960});
    frame();
    EXPECT_FALSE(btn->pressed());
    EXPECT_EQ(draw().batches[0].vertices[0].color, Vec4(1));

    btn->interactable = false;
    tap({540, 960});
    // Still the 1 from the press and release above; the tap on the disabled button added nothing.
    EXPECT_EQ(clicker->clicks, 1);
    EXPECT_EQ(draw().batches[0].vertices[0].color, btn->disabledTint.vec());
    btn->click();  // what a tap does: nothing while not interactable
    EXPECT_EQ(clicker->clicks, 1);
}

TEST_F(Buttons, AGreyedButtonGreysWhatIsInsideItToo) {
    auto* label = centred("Label", btn->object(), {0, 0}, {150, 60});
    label->addComponent<Image>()->color = Color{0.5f, 1, 1, 1};
    auto* inner = centred("Icon", label, {0, 0}, {20, 20});
    inner->addComponent<Image>();
    btn->interactable = false;
    const UiDrawList& dl = draw();
    ASSERT_EQ(dl.batches.size(), 1u);
    // Three plain images share one batch at six vertices each: 0 to 5 are the button, 6 to 11 the
    // label and 12 to 17 the icon.
    ASSERT_EQ(dl.batches[0].vertices.size(), 18u);
    Vec4 grey = btn->disabledTint.vec();
    EXPECT_EQ(dl.batches[0].vertices[0].color, grey);
    // The tint multiplies the image's own colour. The icon inside the label gets the tint once and
    // does not take on the label's colour.
    EXPECT_EQ(dl.batches[0].vertices[6].color, grey * Vec4(0.5f, 1, 1, 1));
    EXPECT_EQ(dl.batches[0].vertices[12].color, grey);
    btn->interactable = true;
    EXPECT_EQ(draw().batches[0].vertices[12].color, Vec4(1));
}

TEST_F(Buttons, BackKeyPressesItsButtonUnlessATextFieldTakesIt) {
    auto* back = engine.createObject("Back")->addComponent<BackKey>();
    back->button = btn;
    // One frame with the key down and one after its release, so that Escape several times in a row
    // counts as separate presses.
    auto press = [&](Key k) {
        input->keyDown(k);
        frame();
        input->keyUp(k);
        frame();
    };
    press(Key::Escape);
    press(Key::Back);
    EXPECT_EQ(clicker->clicks, 2);
    btn->interactable = false;
    press(Key::Escape);
    EXPECT_EQ(clicker->clicks, 2) << "as a tap: nothing while greyed";
    btn->interactable = true;

    // Escape ends editing a field first; the next one is Back.
    auto* f = centred("Field", root, {0, 400}, {400, 100});
    f->addComponent<Image>();
    auto* field = f->addComponent<InputField>();
    frame();
    // The field is centred 400 above the middle of the canvas: 960 + 400 = 1360.
    tap({540, 1360});
    ASSERT_TRUE(field->focused());
    press(Key::Escape);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(clicker->clicks, 2);
    press(Key::Escape);
    EXPECT_EQ(clicker->clicks, 3);
    // A BackKey on a switched-off object no longer presses its button, though the button itself is
    // still active.
    back->object()->setActive(false);
    press(Key::Escape);
    EXPECT_EQ(clicker->clicks, 3);
}

// A full-screen overlay over a screen with a focused field: Back reaches the overlay
// first (nothing under it while its close button is not offered), then the field, then the
// screen's own Back, one press each.
TEST_F(Buttons, BackClosesWhatIsOnTopFirst) {
    auto* screenBack = engine.createObject("Back")->addComponent<BackKey>();
    // The overlay flag is left unset here, so this Back key gives way to a focused field.
    screenBack->button = btn;
    auto* f = centred("Field", root, {0, 400}, {400, 100});
    f->addComponent<Image>();
    auto* field = f->addComponent<InputField>();

    GameObject* ad = canvas("Ad");
    ad->getComponent<Canvas>()->sortOrder = 100;
    auto* adClicks = engine.createObject("AdTarget")->addComponent<Clicker>();
    Button* close = button(centred("Close", ad, {400, 800}, {100, 100}), adClicks);
    // An inactive close button stands for one that is not offered yet. The ad's Back key must then
    // use up the press without clicking anything.
    close->object()->setActive(false);
    auto* adBack = ad->addComponent<BackKey>();
    adBack->button = close;
    adBack->overlay = true;
    frame();
    // The field has to gain the focus before the ad opens, so the ad is off during the tap and
    // comes back with the field still focused.
    ad->setActive(false);
    tap({540, 1360});
    ASSERT_TRUE(field->focused());
    ad->setActive(true);

    auto press = [&] {
        input->keyDown(Key::Back);
        frame();
        input->keyUp(Key::Back);
        frame();
    };
    press();
    EXPECT_TRUE(field->focused()) << "an ad whose close is not offered yet takes Back";
    // The sum is zero only if neither the ad's button nor the screen's was clicked.
    EXPECT_EQ(adClicks->clicks + clicker->clicks, 0);
    close->object()->setActive(true);
    press();
    EXPECT_EQ(adClicks->clicks, 1) << "Back closes the ad";
    EXPECT_TRUE(field->focused());
    ad->setActive(false);
    press();
    EXPECT_FALSE(field->focused()) << "then the field";
    EXPECT_EQ(clicker->clicks, 0);
    press();
    EXPECT_EQ(clicker->clicks, 1) << "then the screen's Back";
}

TEST_F(Buttons, TopmostWidgetWinsAndLabelsDoNotBlock) {
    auto* label = centred("Label", btn->object(), {0, 0}, {200, 100});
    label->addComponent<Text>()->text = "Go";
    tap({540, 960});
    EXPECT_EQ(clicker->clicks, 1) << "the label belongs to the button";

    // The panel is added to the canvas after the button and spans y 810 to 1110 over the full
    // width, so it covers the button completely.
    auto* panel = centred("Panel", root, {0, 0}, {1080, 300});
    panel->addComponent<Image>();
    tap({540, 960});
    EXPECT_EQ(clicker->clicks, 1) << "a later image covers the button";

    // An image that is not a raycast target is still drawn but lets touches through to what lies
    // under it.
    panel->getComponent<Image>()->raycastTarget = false;
    tap({540, 960});
    EXPECT_EQ(clicker->clicks, 2);

    btn->object()->setActive(false);
    tap({540, 960});
    EXPECT_EQ(clicker->clicks, 2) << "switched-off buttons take no input";
}

TEST_F(Buttons, ActionsLoadFromDataAndBadOnesAreRefusedOrLogged) {
    engine.loadSceneJson(Json::parse(R"({"objects": [
        {"name": "Target", "components": [{"type": "Clicker"}]},
        {"name": "UI", "components": [{"type": "Canvas"}], "children": [
          {"name": "B", "components": [
            {"type": "RectLayout", "sizeDelta": [200, 100]},
            {"type": "Image"},
            {"type": "Button", "onClick": [
              {"target": "Target", "component": "Clicker", "action": "hitWith", "arg": 3},
              {"target": "Target", "component": "Clicker", "action": "hit"}]}]}]}]})"),
                         "buttons.json", "buttons");
    frame();
    auto* target = engine.find("Target")->getComponent<Clicker>();
    tap({540, 960});
    // One tap runs both bindings in the list, hence two clicks; the 3 comes from hitWith.
    EXPECT_EQ(target->clicks, 2);
    EXPECT_EQ(target->lastArg, 3);

    // Wraps one binding in a small scene with a Clicker on "T" and expects loading to throw a
    // LoadError whose text contains the message. Reaching ADD_FAILURE means that the scene was
    // accepted.
    auto refuse = [&](const std::string& binding, const std::string& message) {
        std::string doc = R"({"objects": [{"name": "T", "components": [{"type": "Clicker"}]},
            {"name": "B", "components": [{"type": "Button", "onClick": [)" +
                          binding + "]}]}]}";
        try {
            engine.loadSceneJson(Json::parse(doc), "bad.json", "bad");
            ADD_FAILURE() << "accepted " << binding;
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    };
    refuse(R"({"target": "T", "component": "Nope", "action": "hit"})",
           "unknown component \"Nope\"");
    refuse(R"({"target": "T", "component": "Clicker", "action": "nope"})", "no action \"nope\"");
    refuse(R"({"target": "Gone", "component": "Clicker", "action": "hit"})", "no object at path");
    refuse(R"({"target": "T", "component": "Clicker", "action": "hit", "arg": "x"})",
           "whole number");
    refuse(R"({"target": "T", "component": "Clicker", "action": "hit", "extra": 1})",
           "unknown key");

    // Built in code, a binding can still be wrong: one error line, and the others still run.
    auto* b = engine.createObject("Coded")->addComponent<Button>();
    auto* c = engine.createObject("C")->addComponent<Clicker>();
    // The two broken bindings come first, so the single click at the end proves that the list
    // carries on after an error.
    b->onClick = {ActionBinding{c->object(), "Clicker", "missing", {}},
                  ActionBinding{c->object(), "Canvas", "hit", {}},
                  ActionBinding{c->object(), "Clicker", "hit", {}}};
    // Emptied so that the two lines counted below can only come from this click.
    engine.log().clear();
    b->click();
    EXPECT_EQ(c->clicks, 1);
    EXPECT_TRUE(logHas("Clicker.missing"));
    EXPECT_TRUE(logHas("no Canvas on \"C\""));
    EXPECT_EQ(engine.log().lines().size(), 2u);
}

// A binding to an object inside the copied hierarchy is moved to that object's copy, while a
// binding to something outside keeps its target. Here the copied button hits the copied "Own" and
// still passes 4 to the shared clicker.
TEST_F(Buttons, BindingsSurviveCopyingAndPointAtTheCopies) {
    auto* holder = engine.createObject("Holder");
    auto* own = engine.createObject("Own", holder)->addComponent<Clicker>();
    auto* b = engine.createObject("B", holder)->addComponent<Button>();
    b->onClick = {ActionBinding{own->object(), "Clicker", "hit", {}},
                  ActionBinding{clicker->object(), "Clicker", "hitWith", 4}};
    GameObject* copy = engine.instantiate(holder, Vec3(0), Quat(1, 0, 0, 0));
    copy->findChild("B")->getComponent<Button>()->click();
    EXPECT_EQ(copy->findChild("Own")->getComponent<Clicker>()->clicks, 1);
    EXPECT_EQ(own->clicks, 0);
    EXPECT_EQ(clicker->lastArg, 4);
}

}  // namespace
}  // namespace chomp::test
