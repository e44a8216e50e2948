// Contact events: their order over steps and between pairs, both sides, switching off and on,
// and handlers that change the scene while the events go out.
#include <stdexcept>

#include "fixture.hpp"

namespace chomp::test {
namespace {

using Contacts = PhysicsFixture;

// Walks one pair through its whole life. take() empties the journal, so each comparison sees only
// the events since the one before it.
TEST_F(Contacts, BeginOnceThenStayEveryStepThenEndOnBothSides) {
    GameObject* t = triggerBall("T", Vec3(0));
    solidBox("B", Vec3(3, 0, 0));
    step();
    EXPECT_TRUE(take().empty()) << "apart";

    t->setPosition(Vec3(2.2f, 0, 0));  // the ball reaches 2.7, the box starts at 2.5
    step();
    EXPECT_EQ(take(), (Lines{"T:begin:B", "B:begin:T"}));
    step(2);
    EXPECT_EQ(take(), (Lines{"T:stay:B", "B:stay:T", "T:stay:B", "B:stay:T"}));

    t->setPosition(Vec3(1.9f, 0, 0));  // 0.1 short of the box
    step();
    EXPECT_EQ(take(), (Lines{"T:end:B", "B:end:T"}));
    step(2);
    EXPECT_TRUE(take().empty());

    // The ball's lowest point is 0.4 and the box's top is 0.5, so they overlap by 0.1 and the pair
    // begins anew.
    t->setPosition(Vec3(3, 0.9f, 0));  // in again, from above
    step();
    EXPECT_EQ(take(), (Lines{"T:begin:B", "B:begin:T"}));
}

// A shape that keeps moving stands in the broadphase in bounds that reach a few steps ahead
// of it: what lies within that reach is no contact yet, and a jump or a turn beyond the
// bounds still meets what it lands on in that very step.
TEST_F(Contacts, AMovingShapeMeetsWhatItReachesAndNothingAhead) {
    GameObject* t = triggerBall("T", Vec3(0));
    solidBox("Ahead", Vec3(2.5f, 0, 0));       // starts at x = 2
    solidBox("Far", Vec3(60, 0, 0));           // a teleport away
    solidBox("Behind", Vec3(-20, 0, 0));       // reached by turning round
    for (int i = 1; i <= 12; ++i) {            // walks 0.1 a step, up to 1.2: the ball's
        t->setPosition(Vec3(0.1f * i, 0, 0));  // edge stays 0.3 short of Ahead
        step();
    }
    EXPECT_TRUE(take().empty()) << "Ahead is within the bounds' reach but not touched";

    t->setPosition(Vec3(60, 0, 0.9f));  // one step lands on Far
    step();
    EXPECT_EQ(take(), (Lines{"T:begin:Far", "Far:begin:T"}));

    t->setPosition(Vec3(-19, 0, 0));  // and the next on Behind, the other way
    step();
    EXPECT_EQ(take(), (Lines{"T:end:Far", "Far:end:T", "T:begin:Behind", "Behind:begin:T"}));
    for (int i = 1; i <= 3; ++i) {  // walks on through Behind and out of it
        t->setPosition(Vec3(-19 - 0.7f * i, 0, 0));
        step();
    }
    Lines stays = {"T:stay:Behind", "Behind:stay:T", "T:stay:Behind", "Behind:stay:T"};
    Lines out = take();
    EXPECT_EQ(Lines(out.begin(), out.begin() + 4), stays);
    EXPECT_EQ(Lines(out.begin() + 4, out.end()), (Lines{"T:end:Behind", "Behind:end:T"}));
}

// Creation order decides both the order of pairs and which side of a pair hears first. The boxes
// run right to left along x, so sorting by position would give another order.
TEST_F(Contacts, PairsGoOutInCreationOrderOncePerPairOfShapes) {
    GameObject* big = triggerBall("Big", Vec3(0), 3);
    // Created in this order but placed the other way round along x.
    solidBox("p", Vec3(2, 0, 0));
    solidBox("q", Vec3(0, 0, 0));
    GameObject* r = solidBox("r", Vec3(-2, 0, 0));
    // Events go out for each pair of shapes, not of objects, so r appears twice with identical
    // lines, in the begin and in the end events.
    box(r, Vec3(0.5f), false);  // a second shape on r: a second pair with Big
    step();
    EXPECT_EQ(take(), (Lines{"Big:begin:p", "p:begin:Big", "Big:begin:q", "q:begin:Big",
                             "Big:begin:r", "r:begin:Big", "Big:begin:r", "r:begin:Big"}));
    big->setPosition(Vec3(0, 100, 0));
    step();
    EXPECT_EQ(take(), (Lines{"Big:end:p", "p:end:Big", "Big:end:q", "q:end:Big", "Big:end:r",
                             "r:end:Big", "Big:end:r", "r:end:Big"}));
}

// S1 and S2 overlap by half a unit but are both solid, so they stay silent. Two triggers do form a
// pair, as T1 and T2 show.
TEST_F(Contacts, OnlyPairsWithATriggerRaiseEvents) {
    solidBox("S1", Vec3(0));
    solidBox("S2", Vec3(0.5f, 0, 0));
    GameObject* both = triggerBall("Both", Vec3(10, 0, 0));
    box(both, Vec3(1), false);  // shapes of one object never pair with each other
    step(2);
    EXPECT_TRUE(take().empty());

    triggerBall("T1", Vec3(0, 20, 0));
    triggerBall("T2", Vec3(0.5f, 20, 0));
    step();
    EXPECT_EQ(take(), (Lines{"T1:begin:T2", "T2:begin:T1"}));
}

TEST_F(Contacts, ShapesOfOneRigidBodyNeverPair) {
    GameObject* body = solidBox("Body", Vec3(0));
    body->addComponent<Rigidbody>()->isKinematic = true;
    GameObject* mouth = triggerBall("Mouth", Vec3(0), 1);
    // As a child of Body, the Mouth's shape belongs to Body's rigid body, so the two never pair
    // although they overlap. Body also overlaps Food, but both are solid, which leaves Mouth and
    // Food as the only pair.
    mouth->setParent(body);
    solidBox("Food", Vec3(0.5f, 0, 0));
    step();
    EXPECT_EQ(take(), (Lines{"Mouth:begin:Food", "Food:begin:Mouth"}));
}

TEST_F(Contacts, SwitchedOffObjectsAndDisabledShapesRaiseNothingAndBeginAgainWhenBack) {
    GameObject* t = triggerBall("T", Vec3(0));
    GameObject* b = solidBox("B", Vec3(0.5f, 0, 0));
    step(2);
    // Throws away the first begin and stay lines, so that the checks below start from an empty
    // journal.
    take();

    b->setActive(false);
    step(2);
    EXPECT_TRUE(take().empty()) << "no end, no stay while switched off";
    b->setActive(true);
    step();
    EXPECT_EQ(take(), (Lines{"T:begin:B", "B:begin:T"}));

    auto* shape = t->getComponent<SphereCollider>();
    shape->setEnabled(false);
    step(2);
    EXPECT_TRUE(take().empty()) << "a disabled shape leaves the simulation";
    // The last argument lets the ray hit triggers. If T were still in the simulation its ball,
    // starting at x = -0.5, would be hit before the box, which starts at 0.
    EXPECT_FALSE(physics->raycast(Vec3(-5, 0, 0), Vec3(1, 0, 0), true)->object == t);
    shape->setEnabled(true);
    step();
    EXPECT_EQ(take(), (Lines{"T:begin:B", "B:begin:T"}));
}

TEST_F(Contacts, AnObjectCreatedInsideAShapeGetsAFirstContactOnItsFirstStep) {
    solidBox("B", Vec3(0));
    step();
    triggerBall("T", Vec3(0));  // entirely inside the box
    step();
    EXPECT_EQ(take(), (Lines{"B:begin:T", "T:begin:B"}));
}

// Three shapes: A and C touch X; pairs go out (A, X) then (C, X).
struct MidDispatch : PhysicsFixture {
    GameObject *a, *c, *x;
    MidDispatch() {
        // A spans x from -1.1 to -0.1 and C from 0.1 to 1.1. Each overlaps X by 0.4, with a gap
        // between the two, so A and C never pair. Creating them in this order puts A's pair first.
        a = triggerBall("A", Vec3(-0.6f, 0, 0));
        c = triggerBall("C", Vec3(0.6f, 0, 0));
        x = solidBox("X", Vec3(0));
    }
    void onFirstContactOfA(std::function<void()> f) {
        // Runs f on each begin event A receives, not just the first, so a test that must act only
        // once needs its own guard. f is kept in the Recorder, so whatever it captures by
        // reference must last as long as the steps do.
        a->getComponent<Recorder>()->react = [f](Recorder&, Collider&, const std::string& kind) {
            if (kind == "begin") f();
        };
    }
};

// destroy() waits for the end of the frame: X still gets both of its events in this dispatch, yet
// is gone when step() returns. The two shapes left are A and C.
TEST_F(MidDispatch, ADestroyedObjectTakesPartInTheRestOfTheStepThenLeavesSilently) {
    ObjectRef ref = x;
    onFirstContactOfA([&] { engine.destroy(x); });
    step();
    EXPECT_EQ(take(), (Lines{"A:begin:X", "X:begin:A", "C:begin:X", "X:begin:C"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(physics->shapeCount(), 2u);
    step();
    EXPECT_TRUE(take().empty()) << "no end events for a destroyed partner";
}

// Unlike destroy(), setActive(false) counts at once, so X misses its own side of the pair whose
// first side is just being told.
TEST_F(MidDispatch, AnObjectSwitchedOffByAHandlerGetsNoFurtherEvents) {
    onFirstContactOfA([&] { x->setActive(false); });
    step();
    // X is off before its own turn; C still gets the contact found in the simulation.
    EXPECT_EQ(take(), (Lines{"A:begin:X", "C:begin:X"}));
    step();
    EXPECT_TRUE(take().empty());
    // With the reaction still in place, the new begin event would switch X off again.
    a->getComponent<Recorder>()->react = nullptr;
    x->setActive(true);
    step();
    EXPECT_EQ(take(), (Lines{"A:begin:X", "X:begin:A", "C:begin:X", "X:begin:C"}));
}

TEST_F(MidDispatch, SwitchedOffAndOnAgainWithinTheDispatchItBeginsAfresh) {
    bool once = true;
    onFirstContactOfA([&] {
        // A gets a second begin in the next step. Without the guard it would switch X off and on
        // again, and X would miss its events once more.
        if (!once) return;
        once = false;
        x->setActive(false);
        x->setActive(true);
    });
    step();
    EXPECT_EQ(take(), (Lines{"A:begin:X", "C:begin:X"}));
    step();
    EXPECT_EQ(take(), (Lines{"A:begin:X", "X:begin:A", "C:begin:X", "X:begin:C"}))
        << "its new entry overlaps A and C: first contacts again, no stay";
}

// The new tag is seen at once by C, whose handler runs later in the same dispatch, while the new
// object gets its first events only in the next step.
TEST_F(MidDispatch, HandlersMayRetagAndCreateObjects) {
    std::vector<std::string> tagsSeenByC;
    c->getComponent<Recorder>()->react = [&](Recorder&, Collider& other, const std::string&) {
        tagsSeenByC.push_back(other.gameObject().tag());
    };
    onFirstContactOfA([&] {
        x->setTag("eaten");
        triggerBall("New", Vec3(0, 0.3f, 0));
    });
    step();
    EXPECT_EQ(take(), (Lines{"A:begin:X", "X:begin:A", "C:begin:X", "X:begin:C"}));
    EXPECT_EQ(tagsSeenByC, (std::vector<std::string>{"eaten"}));
    step();
    Lines next = take();
    // New also overlaps A and C, so the test searches for the lines it needs instead of comparing
    // the whole list.
    EXPECT_NE(std::find(next.begin(), next.end(), "New:begin:X"), next.end());
    EXPECT_NE(std::find(next.begin(), next.end(), "X:begin:New"), next.end());
}

// A's own line is present because the Recorder writes it before calling the reaction that throws.
// X and C must still be told afterwards.
TEST_F(MidDispatch, AThrowingHandlerIsLoggedAndTheDispatchGoesOn) {
    onFirstContactOfA([] { throw std::runtime_error("bad bite"); });
    step();
    EXPECT_EQ(take(), (Lines{"A:begin:X", "X:begin:A", "C:begin:X", "X:begin:C"}));
    EXPECT_TRUE(engine.log().contains("contact: bad bite"));
}

// If the disabled Recorder were told as well, "T:begin:B" would appear twice.
TEST_F(Contacts, ASwitchedOffRecorderGetsNothingWhileOthersOnItsObjectDo) {
    GameObject* t = triggerBall("T", Vec3(0));
    auto* second = t->addComponent<Recorder>();
    second->setEnabled(false);
    solidBox("B", Vec3(0.5f, 0, 0));
    step();
    EXPECT_EQ(take(), (Lines{"T:begin:B", "B:begin:T"}));
}

TEST_F(Contacts, NoPhysicsSystemMeansNoShapesAndNoEvents) {
    // A second engine is needed because the fixture's own has physics. The component types are
    // already known, as the fixture registered them in the shared registry.
    Engine bare(EngineOptions{CHOMP_TEST_DATA});
    GameObject* o = bare.createObject("o");
    auto* s = o->addComponent<SphereCollider>();
    o->addComponent<Rigidbody>()->addForce(Vec3(1));
    bare.frame(0.02f);
    EXPECT_EQ(s->impl, nullptr);
    bare.destroy(o);
    bare.frame(0.02f);
}

}  // namespace
}  // namespace chomp::test
