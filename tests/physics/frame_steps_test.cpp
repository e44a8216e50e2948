// A component may leave the frame-step list for good once it knows it needs no more frame
// steps: it gets none after that, and everything else it takes part in goes on as before.
#include "fixture.hpp"

namespace chomp::test {
namespace {

class OneFrame : public Component {
    CHOMP_COMPONENT(OneFrame, "OneFrame")
public:
    static void describe(TypeBuilder<OneFrame>&) {}
    static inline int destroyed = 0;
    int frames = 0, lateFrames = 0, physicsSteps = 0, ticks = 0, ons = 0, offs = 0, contacts = 0;

    void onSwitchOn() override {
        ++ons;
        startRoutine(tick());
    }
    void onFrame() override {
        ++frames;
        stopFrameSteps();
        stopFrameSteps();  // twice is the same as once
    }
    void onLateFrame() override { ++lateFrames; }
    void onPhysicsStep() override { ++physicsSteps; }
    void onSwitchOff() override { ++offs; }
    void onContactBegin(Collider&) override { ++contacts; }
    void onDestroy() override { ++destroyed; }

private:
    Routine tick() {
        for (;;) {
            co_await Wait{0};
            ++ticks;
        }
    }
};

class EveryFrame : public Component {
    CHOMP_COMPONENT(EveryFrame, "EveryFrame")
public:
    static void describe(TypeBuilder<EveryFrame>&) {}
    static inline std::vector<std::string>* order = nullptr;
    int frames = 0;
    void onFrame() override {
        ++frames;
        if (order) order->push_back(gameObject().name());
    }
};

struct FrameSteps : PhysicsFixture {
    FrameSteps() {
        static bool done = false;
        if (!done) {
            registry().add<OneFrame>();
            registry().add<EveryFrame>();
            done = true;
        }
        OneFrame::destroyed = 0;
    }
    GameObject* stepper(const std::string& name) {
        GameObject* o = engine.createObject(name);
        o->addComponent<EveryFrame>();
        return o;
    }
};

TEST_F(FrameSteps, ALeaverGetsNoMoreFrameStepsAndKeepsEverythingElse) {
    std::vector<std::string> order;
    EveryFrame::order = &order;
    stepper("before");
    std::vector<OneFrame*> leavers;  // enough to have the frame-step list squeezed
    for (int i = 0; i < 300; ++i) {
        GameObject* o = triggerBall("leaver" + std::to_string(i), Vec3(10.0f * float(i), 0, 0));
        leavers.push_back(o->addComponent<OneFrame>());
    }
    stepper("after");
    step(3);
    EXPECT_EQ(order, (Lines{"before", "after", "before", "after", "before", "after"}));
    for (OneFrame* l : leavers) {
        ASSERT_EQ(l->frames, 1);
        ASSERT_EQ(l->lateFrames, 3);
        ASSERT_EQ(l->physicsSteps, 3);
    }
    OneFrame& a = *leavers[0];
    int ticks = a.ticks;
    EXPECT_GT(ticks, 0);

    // Contacts: something touches it.
    triggerBall("toucher", Vec3(0.2f, 0, 0));
    step(2);
    EXPECT_EQ(a.contacts, 1);
    EXPECT_EQ(a.ticks, ticks + 2) << "its routine goes on";

    // Switched off and on: the handlers run, the frame steps stay away.
    OneFrame& b = *leavers[1];
    b.gameObject().setActive(false);
    step(2);
    int offTicks = b.ticks;
    b.gameObject().setActive(true);
    step(2);
    EXPECT_EQ(b.offs, 1);
    EXPECT_EQ(b.ons, 2);
    EXPECT_EQ(b.frames, 1);
    EXPECT_EQ(b.lateFrames, 7);
    EXPECT_GT(b.ticks, offTicks) << "a routine started at switch-on runs";

    // A copy is a new component: it steps until it leaves in turn.
    GameObject* copy =
        engine.instantiate(&leavers[2]->gameObject(), Vec3(0, 50, 0), identityQuat());
    step(3);
    EXPECT_EQ(copy->getComponent<OneFrame>()->frames, 1);
    EXPECT_EQ(leavers[2]->frames, 1);

    // Destroyed, it goes like any other; the rest carry on.
    engine.destroy(&leavers[3]->gameObject());
    order.clear();
    step(1);
    EXPECT_EQ(OneFrame::destroyed, 1);
    EXPECT_EQ(order, (Lines{"before", "after"}));
    EXPECT_EQ(leavers[4]->lateFrames, 3 + 2 + 4 + 3 + 1);
    EveryFrame::order = nullptr;
}

}  // namespace
}  // namespace chomp::test
