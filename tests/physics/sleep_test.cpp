// Shapes and fixed bodies that did not change are not looked at again: whatever changes while
// they sleep (a field, a move of theirs or of a parent, a body above them) counts from the
// next step on, as it would if every shape were looked at every step.
#include <functional>

#include "fixture.hpp"

namespace chomp::test {
namespace {

// Builds the pair of shapes that the cases below disturb. The ball is a trigger and the crate is
// solid, so they can report contacts without either having a body.
struct Sleep : PhysicsFixture {
    GameObject* ball = nullptr;   // a trigger ball of radius 0.5 at the origin
    GameObject* crate = nullptr;  // a solid unit box at x = 3, or 0.8 when they touch

    // Apart, the ball ends at x = 0.5 and the crate begins at 2.5. Touching, the crate begins at
    // 0.3, so they overlap by 0.2.
    void build(bool touching) {
        ball = triggerBall("Ball", Vec3(0));
        crate = solidBox("Crate", Vec3(touching ? 0.8f : 3, 0, 0));
    }
    SphereCollider* ballShape() { return ball->getComponent<SphereCollider>(); }
    Rigidbody* kinematicBody(GameObject* o) {
        auto* rb = o->addComponent<Rigidbody>();
        rb->isKinematic = true;
        return rb;
    }
    // Begin and end events only: what changed.
    Lines changes() {
        // Taking the journal empties it, so each call covers only the events since the one before.
        Lines out;
        for (auto& l : take())
            if (l.find(":stay:") == std::string::npos) out.push_back(l);
        return out;
    }
};

const Lines kBegin = {"Ball:begin:Crate", "Crate:begin:Ball"};
const Lines kEnd = {"Ball:end:Crate", "Crate:end:Ball"};

// How the two shapes start: apart, overlapping, or overlapping on one body (no contact).
enum Start { kApart, kTouching, kSharing };

// One kind of change to a settled pair. arrange may be null; change may not. The expected events
// include those from steps that change runs itself.
struct SleepCase {
    const char* what;
    Start start;
    std::function<void(Sleep&)> arrange;  // before everything settles
    std::function<void(Sleep&)> change;   // may step itself
    Lines expected;                       // begin and end events from the change on
};

// Each case lets the pair settle, makes one change and expects its events after a step. Growing
// the radius to 3 passes the crate's face at 2.5, so contact begins; shrinking it to 0.1 falls
// short of 0.3, so it ends. Two shapes under one body never report each other, so gaining or
// losing a shared body changes contacts though nothing moves.
TEST_F(Sleep, AChangeMadeWhileAShapeSleepsIsSeenAtTheNextStep) {
    const SleepCase cases[] = {
        {"radius grows", kApart, nullptr, [](Sleep& s) { s.ballShape()->radius = 3; }, kBegin},
        {"radius compound-assigned", kApart, nullptr,
         [](Sleep& s) { s.ballShape()->radius *= 6.0f; }, kBegin},
        {"centre moves", kApart, nullptr,
         [](Sleep& s) { s.ballShape()->center = Vec3(2.5f, 0, 0); }, kBegin},
        {"box grows", kApart, nullptr,
         [](Sleep& s) { s.crate->getComponent<BoxCollider>()->size = Vec3(5); }, kBegin},
        {"field copied from another shape", kApart, nullptr,
         [](Sleep& s) {
             // Big sits 50 up, out of reach, and only supplies the value. Assigning one shape's
             // field to another must wake the ball just as assigning a plain number does.
             auto* big = s.sphere(s.object("Big", Vec3(0, 50, 0)), 3, true);
             s.step();
             s.ballShape()->radius = big->radius;
         },
         kBegin},
        {"radius shrinks", kTouching, nullptr, [](Sleep& s) { s.ballShape()->radius = 0.1f; },
         kEnd},
        {"no longer a trigger", kTouching, nullptr,
         [](Sleep& s) { s.ballShape()->isTrigger = false; }, kEnd},
        {"object moves", kApart, nullptr, [](Sleep& s) { s.crate->setPosition(Vec3(0.8f, 0, 0)); },
         kBegin},
        {"object scaled", kApart, nullptr, [](Sleep& s) { s.ball->setLocalScale(Vec3(6)); },
         kBegin},
        {"parent moves", kApart, [](Sleep& s) { s.ball->setParent(s.object("Holder", Vec3(0))); },
         [](Sleep& s) { s.ball->parent()->setPosition(Vec3(2.5f, 0, 0)); }, kBegin},
        {"grandparent turns", kApart,
         [](Sleep& s) {
             // The ball keeps its place at x = 0 when it gets its parent. Half a turn of Top about
             // x = 1.5 then carries it to x = 3, right into the crate.
             GameObject* top = s.object("Top", Vec3(1.5f, 0, 0));
             s.ball->setParent(s.object("Arm", Vec3(1.5f, 0, 0), top));
         },
         [](Sleep& s) { s.ball->parent()->parent()->setEulerAngles(Vec3(0, 180, 0)); }, kBegin},
        {"re-parented into place", kApart, nullptr,
         [](Sleep& s) { s.ball->setParent(s.object("Mover", Vec3(2.5f, 0, 0)), false); }, kBegin},
        {"shape disabled, then enabled", kTouching, nullptr,
         [](Sleep& s) {
             // The step in between lets the shape leave. It leaves without end events, so the
             // expected lines hold only the new begin.
             s.ballShape()->setEnabled(false);
             s.step();
             s.ballShape()->setEnabled(true);
         },
         kBegin},
        {"object switched off, then on", kTouching, nullptr,
         [](Sleep& s) {
             // The same from the crate's side, through its object: switching it off sends no end
             // events either.
             s.crate->setActive(false);
             s.step();
             s.crate->setActive(true);
         },
         kBegin},
        {"one of two shapes disabled, the object moved", kApart,
         [](Sleep& s) { s.sphere(s.ball, 0.1f, true); },
         [](Sleep& s) {
             std::vector<SphereCollider*> shapes;
             s.ball->getComponentsInChildren(shapes);
             // Whichever sphere stays enabled, it reaches the crate once the ball is at x = 2.5.
             // The step after this takes the other one out first, so the move must still be
             // noticed for the shape that is left.
             shapes.back()->setEnabled(false);
             s.step();
             s.ball->setPosition(Vec3(2.5f, 0, 0));
         },
         kBegin},
        {"a body above both", kTouching,
         [](Sleep& s) {
             GameObject* root = s.object("Root", Vec3(0));
             s.ball->setParent(root);
             s.crate->setParent(root);
         },
         [](Sleep& s) { s.kinematicBody(s.ball->parent()); }, kEnd},
        {"the body above both switched off", kSharing,
         [](Sleep& s) {
             GameObject* root = s.object("Root", Vec3(0));
             s.kinematicBody(root);
             s.ball->setParent(root);
             s.crate->setParent(root);
         },
         [](Sleep& s) { s.ball->parent()->getComponent<Rigidbody>()->setEnabled(false); }, kBegin},
        {"re-parented under the other's body", kTouching,
         [](Sleep& s) { s.kinematicBody(s.crate); }, [](Sleep& s) { s.ball->setParent(s.crate); },
         kEnd},
        {"kinematic body let go: it falls", kTouching, [](Sleep& s) { s.kinematicBody(s.crate); },
         [](Sleep& s) {
             // Only the fall can end this contact. At x = 0.3, where the crate begins, the ball
             // reaches down to sqrt(0.25 - 0.09) = 0.4 below its centre. The crate's top starts at
             // 0.5, so it has to drop more than 0.9, which takes many steps.
             s.crate->getComponent<Rigidbody>()->isKinematic = false;
             s.step(30);
         },
         kEnd},
        {"locked body unlocked and pushed away", kTouching,
         [](Sleep& s) {
             auto* rb = s.crate->addComponent<Rigidbody>();
             rb->freezeAll(true);
             // Without gravity the push is the only thing that can move the crate once it is
             // unlocked.
             rb->useGravity = false;
         },
         [](Sleep& s) {
             auto* rb = s.crate->getComponent<Rigidbody>();
             // Unlocking comes before the push, because a force on a locked body is dropped at the
             // next step.
             rb->freezeAll(false);
             rb->addForce(Vec3(2e4f, 0, 0));
             s.step();
         },
         kEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop runs over a copy of the root list, so it does not depend on the engine's own
        // list while objects are being destroyed.
        for (GameObject* r : std::vector<GameObject*>(engine.roots())) engine.destroy(r);
        // This step finishes the destruction, and the take after it throws away what the last case
        // left in the journal.
        step();
        take();
        build(c.start != kApart);
        if (c.arrange) c.arrange(*this);
        step(5);  // everything settles and sleeps
        // This proves that the case starts as intended, and it also empties the journal, so the
        // check after the change sees only what the change caused.
        EXPECT_EQ(changes(), c.start == kTouching ? kBegin : Lines{}) << "before the change";
        c.change(*this);
        step();
        EXPECT_EQ(changes(), c.expected);
    }
}

// Distance from (10, 0, 0) looking along -x to the first shape, or -1.
float distanceFromTheRight(PhysicsSystem& p) {
    auto hit = p.raycast(Vec3(10, 0, 0), Vec3(-1, 0, 0));
    return hit ? hit->distance : -1;
}

TEST_F(Sleep, RaysSeeTheFieldsOfASleepingShapeFromTheNextStep) {
    GameObject* o = object("Pole", Vec3(0));
    auto* cap = o->addComponent<CapsuleCollider>();  // radius 0.5, height 2, along y
    step(3);
    EXPECT_NEAR(distanceFromTheRight(*physics), 9.5f, 1e-4);
    cap->direction = 0;
    cap->height = 4;
    EXPECT_NEAR(distanceFromTheRight(*physics), 9.5f, 1e-4) << "until the next step";
    step();
    EXPECT_NEAR(distanceFromTheRight(*physics), 8, 1e-4);
    cap->center = Vec3(-1, 0, 0);
    step();
    EXPECT_NEAR(distanceFromTheRight(*physics), 9, 1e-4);
    cap->radius = 0.25f;  // the straight part grows as the caps shrink: the tip stays
    step();
    EXPECT_NEAR(distanceFromTheRight(*physics), 9, 1e-4);
    cap->isTrigger = true;
    step();
    EXPECT_FLOAT_EQ(distanceFromTheRight(*physics), -1) << "rays skip triggers";
}

TEST_F(Sleep, ShapesEditedAndSomeDestroyedByAContactHandler) {
    GameObject* wall = object("Wall", Vec3(10, 0, 2.5f));
    box(wall, Vec3(40, 1, 1), false);  // its face at z = 2, two away from the balls' edges
    std::vector<GameObject*> balls;
    for (const char* name : {"A", "B", "C", "D"})
        balls.push_back(triggerBall(name, Vec3(5.0f * float(balls.size() + 1), 0, 0)));
    build(true);
    // The handler edits and destroys shapes while contacts are being reported, the ball that is
    // reporting among them. The crate must still get its own begin event for that ball.
    ball->getComponent<Recorder>()->react = [&](Recorder&, Collider&, const std::string& kind) {
        if (kind != "begin") return;
        // The radius of 3 passes the wall's face at z = 2. B and D are 10 apart, more than 3 + 3,
        // so they meet the wall but not each other.
        for (GameObject* o : balls) o->getComponent<SphereCollider>()->radius = 3;
        engine.destroy(balls[0]);
        engine.destroy(balls[2]);
        engine.destroy(ball);
    };
    step();
    EXPECT_EQ(changes(), kBegin);
    EXPECT_EQ(physics->shapeCount(), 4u) << "the wall, the crate, B and D";
    step();
    EXPECT_EQ(changes(), (Lines{"B:begin:Wall", "D:begin:Wall"}))
        << "the edits of those left are seen; the destroyed ones left silently";
}

TEST_F(Sleep, AShapeLeftByItsSimulatedBodyIsAnObstacleAgain) {
    GameObject* floor = object("Floor", Vec3(0));
    box(floor, Vec3(20, 1, 20), false);  // top at y = 0.5
    auto* holder = floor->addComponent<Rigidbody>();
    holder->useGravity = false;  // simulated, standing still: its shape meets triggers only
    step(150);                   // long enough for the body to rest: physics leaves it be
    // The resting body goes away without its shape moving, and that alone must turn the shape back
    // into something a falling crate can land on.
    holder->setEnabled(false);
    GameObject* crate = object("Crate", Vec3(0, 3, 0));
    box(crate, Vec3(1), false);
    crate->addComponent<Rigidbody>();
    step(150);
    // The floor's top at 0.5 plus half the crate's height.
    EXPECT_NEAR(crate->position().y, 1.0f, 0.05f) << "it lands on the floor";
}

// A force given while the body is locked must not be saved up and let loose on unlocking. With
// gravity off, any movement would come from that force, so the position is compared exactly.
TEST_F(Sleep, AForceOnALockedBodyIsDroppedAtTheNextStep) {
    GameObject* o = solidBox("Crate", Vec3(0));
    auto* rb = o->addComponent<Rigidbody>();
    rb->freezeAll(true);
    rb->useGravity = false;
    step(3);
    rb->addForce(Vec3(1e4f, 0, 0));
    step(3);
    rb->freezeAll(false);
    step(3);
    EXPECT_EQ(o->position(), Vec3(0)) << "the force came while it was locked";
    // A far smaller force now moves the body, which shows that it was really unlocked and that the
    // zero above was not just a body that cannot move.
    rb->addForce(Vec3(100, 0, 0));
    step();
    EXPECT_GT(o->position().x, 0.01f);
}

}  // namespace
}  // namespace chomp::test
