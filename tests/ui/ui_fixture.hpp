#pragma once
// An engine with input and UI systems, a canvas, and helpers to build widgets and to touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/data/fields.hpp"
#include "platform/input/input.hpp"
#include "platform/input/joystick.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui.hpp"

namespace chomp::test {

// A target for button actions: counts calls and keeps the last argument.
class Clicker : public Component {
    CHOMP_COMPONENT(Clicker, "Clicker")
public:
    int clicks = 0;
    int lastArg = -1;
    void hit() { ++clicks; }
    void hitWith(int a) {
        ++clicks;
        lastArg = a;
    }
    static void describe(TypeBuilder<Clicker>& t) {
        t.field("clicks", &Clicker::clicks);
        t.action("hit", &Clicker::hit).action("hitWith", &Clicker::hitWith);
    }
};

// Records the drag events a scroll view's object receives.
class DragLog : public Component, public DragHandler {
    CHOMP_COMPONENT(DragLog, "DragLog")
public:
    std::vector<std::string> events;
    void onBeginDrag(Vec2) override { events.push_back("begin"); }
    void onDrag(Vec2) override { events.push_back("drag"); }
    void onEndDrag(Vec2) override { events.push_back("end"); }
};

inline void registerUiTestComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    registerRenderComponents(registry());
    registerUiComponents(registry());
    registry().add<Clicker>();
    registry().add<DragLog>();
}

struct UiFixture : ::testing::Test {
    UiFixture() : engine(EngineOptions{CHOMP_TEST_DATA}) {
        registerUiTestComponents();
        engine.log().setEcho(false);
        input = engine.addSystem(std::make_unique<InputSystem>());
        ui = engine.addSystem(std::make_unique<UiSystem>());
        input->setScreenSize({1080, 1920});
    }

    GameObject* canvas(const std::string& name = "Canvas") {
        auto* o = engine.createObject(name);
        o->addComponent<Canvas>();
        return o;
    }
    // A widget rectangle: anchors, pivot, position and size in reference pixels.
    GameObject* box(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                    Vec2 pos, Vec2 size, Vec2 pivot = Vec2(0.5f)) {
        auto* o = engine.createObject(name, parent);
        auto* r = o->addComponent<RectLayout>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        r->pivot = pivot;
        return o;
    }
    GameObject* centred(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
        return box(name, parent, Vec2(0.5f), Vec2(0.5f), pos, size);
    }
    Button* button(GameObject* o, Clicker* target, std::optional<int> arg = {}) {
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        b->onClick.push_back(
            ActionBinding{target->object(), "Clicker", arg ? "hitWith" : "hit", arg});
        return b;
    }

    void frame(float dt = 1.0f / 60) { engine.frame(dt); }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    void screen(Vec2 s) { input->setScreenSize(s); }
    // Screen pixels of a point given in reference pixels of a 1080 x 1920 screen.
    void tap(Vec2 p) {
        input->pointerDown(p);
        frame();
        input->pointerUp(p);
        frame();
    }
    // Down at a, moved to b in steps (one frame each), then up at b.
    void swipe(Vec2 a, Vec2 b, int steps = 8, bool release = true) {
        input->pointerDown(a);
        frame();
        for (int i = 1; i <= steps; ++i) {
            input->pointerMove(glm::mix(a, b, float(i) / steps));
            frame();
        }
        if (release) {
            input->pointerUp(b);
            frame();
        }
    }
    bool logHas(const std::string& part) const {
        for (auto& l : const_cast<Engine&>(engine).log().lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
    const UiDrawList& draw() { return ui->buildDrawList(engine, input->screenSize()); }

    Engine engine;
    InputSystem* input;
    UiSystem* ui;
};

inline void expectRect(Vec4 got, Vec4 want, const std::string& what = "") {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 0.01f) << what << " component " << i;
}

}  // namespace chomp::test
