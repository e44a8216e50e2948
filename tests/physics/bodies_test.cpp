// Rigid bodies: locks, kinematic bodies, one-off forces, gravity, landing on solid shapes.
#include "fixture.hpp"

namespace chomp::test {
namespace {

// Builders for bodies without a Recorder, so only objects made by triggerBall or solidBox write to
// the journal. All boxes are centred on their object: a crate of size 1 reaches 0.5 each way.
struct Bodies : PhysicsFixture {
    Rigidbody* body(GameObject* o, float mass = 1) {
        auto* rb = o->addComponent<Rigidbody>();
        rb->mass = mass;
        return rb;
    }
    GameObject* crate(const std::string& name, Vec3 pos, float mass = 1) {
        GameObject* o = object(name, pos);
        box(o, Vec3(1), false);
        body(o, mass);
        return o;
    }
    GameObject* ground() {
        GameObject* g = object("Ground", Vec3(0));
        box(g, Vec3(20, 1, 20), false);  // top at y = 0.5
        return g;
    }
};

TEST_F(Bodies, ALockedBodyNeverMovesAForcedOneFliesOffAndFalls) {
    GameObject* locked = crate("Locked", Vec3(0));
    locked->getComponent<Rigidbody>()->freezeAll(true);
    GameObject* freed = crate("Free", Vec3(5, 0, 0), 2);
    locked->getComponent<Rigidbody>()->addForce(Vec3(0, 1e4f, 0));
    freed->getComponent<Rigidbody>()->addForce(Vec3(0, 200, 0));
    step();
    EXPECT_EQ(locked->position(), Vec3(0));
    EXPECT_EQ(locked->getComponent<Rigidbody>()->velocity(), Vec3(0));
    const float g = 9.81f, dt = 0.02f;
    // 200 / 2 = 100 of upward acceleration less 9.81 of gravity, over 0.02 s, gives about 1.80. If
    // the force lasted into the next step the speed would rise again instead of dropping by 0.196.
    float v1 = (200 / 2.0f - g) * dt;
    EXPECT_NEAR(freed->getComponent<Rigidbody>()->velocity().y, v1, 1e-4);
    EXPECT_GT(freed->position().y, 0) << "the object follows its body";
    step();
    EXPECT_NEAR(freed->getComponent<Rigidbody>()->velocity().y, v1 - g * dt, 1e-4)
        << "the force was one-off";
    // Starting at about 1.8 upward, the crate is back at its starting height after some 0.37 s, or
    // 19 steps. After 32 steps in all it is clearly below.
    step(30);
    EXPECT_LT(freed->position().y, 0) << "and it falls";
    EXPECT_NEAR(freed->position().x, 5, 1e-5);
    EXPECT_EQ(locked->position(), Vec3(0));
    EXPECT_EQ(locked->rotation(), identityQuat());
}

// The two forces add up to 40 on a mass of 4, an acceleration of 10 and so a speed of 0.2 after
// 0.02 s. Taken as an impulse they would give 10.
TEST_F(Bodies, AForceActsOverOneStepNotAsAnImpulse) {
    GameObject* o = crate("Puck", Vec3(0), 4);
    auto* rb = o->getComponent<Rigidbody>();
    rb->useGravity = false;
    rb->addForce(Vec3(20, 0, 0));
    rb->addForce(Vec3(20, 0, 0));  // forces of one step add up
    step();
    EXPECT_NEAR(rb->velocity().x, 40 / 4.0f * 0.02f, 1e-5);
    // The speed must hold over ten more steps, which shows that the force is used up and that
    // nothing slows the body. The distance below counts all eleven steps.
    step(10);
    EXPECT_NEAR(rb->velocity().x, 0.2f, 1e-5);
    EXPECT_NEAR(o->position().x, 0.2f * 0.02f * 11, 1e-4);
    EXPECT_EQ(o->position().y, 0) << "no gravity";
}

// In moves, a non-zero axis must change and a zero axis must stay exactly where it was, with no
// tolerance.
struct LockCase {
    const char* what;
    bool kinematic, freezeY, freezeAll;
    Vec3 moves;  // which axes may change
};

TEST_F(Bodies, LocksAndKinematicBodiesHoldTheirAxes) {
    const LockCase cases[] = {
        {"kinematic ignores gravity and forces", true, false, false, Vec3(0)},
        {"frozen on y moves along x only", false, true, false, Vec3(1, 0, 0)},
        {"frozen on all axes", false, false, true, Vec3(0)},
        {"free", false, false, false, Vec3(1, 1, 0)},
    };
    for (const auto& c : cases) {
        GameObject* o = crate(c.what, Vec3(0, 10, 0));
        auto* rb = o->getComponent<Rigidbody>();
        rb->isKinematic = c.kinematic;
        rb->freezePositionY = c.freezeY;
        rb->freezeAll(c.freezeAll);
        // freezeAll(false) clears the lock on y as well, so it has to be set after that call.
        if (c.freezeY) rb->freezePositionY = true;
        for (int i = 0; i < 5; ++i) {
            // A force lasts one step, so it is applied again before each. The upward 100 on a mass
            // of 1 outweighs gravity, so the free crate moves up.
            rb->addForce(Vec3(100, 100, 0));
            step();
        }
        Vec3 d = o->position() - Vec3(0, 10, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(d[k] != 0, c.moves[k] != 0) << c.what << " axis " << k;
        engine.destroy(o);
        // The next crate starts at the same place, so this step lets the destroyed one leave the
        // simulation first.
        step();
    }
    EXPECT_EQ(physics->dynamicBodyCount(), 0u) << "destroyed bodies leave the simulation";
}

TEST_F(Bodies, ABodyUnlockedAndPushedInAContactHandlerFliesOffAndIsGoneASecondLater) {
    GameObject* building = solidBox("Building", Vec3(0));
    auto* rb = body(building, 30);
    rb->freezeAll(true);
    // ObjectRef does not keep the object alive; it tests false once the object is destroyed.
    ObjectRef ref = building;
    building->getComponent<Recorder>()->react = [&](Recorder&, Collider&, const std::string& kind) {
        // Without this check the later stay and end events would push the building again and ask
        // for its destruction again.
        if (kind != "begin") return;
        rb->freezeAll(false);
        rb->addForce(Vec3(20000, 30000, 20000));
        engine.destroy(building, 1.0f);
    };
    step(3);
    EXPECT_EQ(building->position(), Vec3(0));
    // The ball reaches down to x = 0.3 and the building ends at 0.5, so they overlap by 0.2.
    triggerBall("Mouth", Vec3(0.8f, 0, 0));
    step();  // first contact: unlocked and pushed
    // Contact handlers run after the step has moved the bodies, so a force added in one waits for
    // the next step.
    EXPECT_EQ(building->position(), Vec3(0));
    step();  // the push acts over this step
    Vec3 v = rb->velocity();
    EXPECT_NEAR(v.x, 20000 / 30.0f * 0.02f, 1e-2);
    EXPECT_NEAR(v.y, (30000 / 30.0f - 9.81f) * 0.02f, 1e-2);
    // At about 19.8 upward, one step of 0.02 s lifts the building by almost 0.4.
    EXPECT_GT(building->position().y, 0.3f);
    step(50);
    EXPECT_FALSE(ref);
}

TEST_F(Bodies, ASimulatedBodyLandsOnSolidShapesAndPassesThroughTriggers) {
    ground();
    GameObject* falling = crate("Falling", Vec3(0, 4, 0));
    triggerBall("Zone", Vec3(0, 2.5f, 0), 0.3f);
    GameObject* ghost = object("Ghost", Vec3(3, 0, 0));  // kinematic, stuck in the ground
    box(ghost, Vec3(1), false);
    body(ghost)->isKinematic = true;
    step(150);
    // The ground's top at 0.5 plus half the crate gives a rest height of 1. Falling 3 units takes
    // about 0.8 s, so the 150 steps (3 s) leave time to settle.
    EXPECT_NEAR(falling->position().y, 1.0f, 0.05f);
    EXPECT_NEAR(falling->position().x, 0, 0.05f);
    EXPECT_EQ(ghost->position(), Vec3(3, 0, 0)) << "nothing pushes a kinematic body";
    Lines j = take();
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j.front(), "Zone:begin:Falling");
    EXPECT_EQ(j.back(), "Zone:end:Falling");
    // A raycast passes through triggers unless told otherwise: the Zone lies on this ray above the
    // crate and is not the hit.
    auto hit = physics->raycast(Vec3(0, 10, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, falling) << "its shape followed it down";
    EXPECT_EQ(hit->bodyObject, falling);
}

TEST_F(Bodies, ABodyCarriesTheShapesOfItsChildren) {
    ground();
    GameObject* root = object("Root", Vec3(0, 5, 0));
    body(root);
    // object() takes a world position even for a child, so the foot starts one unit below the
    // root. It comes to rest at 1, which holds the root at 2.
    GameObject* foot = object("Foot", Vec3(0, 4, 0), root);
    box(foot, Vec3(1), false);
    step(150);
    EXPECT_NEAR(root->position().y, 2.0f, 0.05f) << "the foot rests on the ground";
    EXPECT_NEAR(foot->position().y, 1.0f, 0.05f);
    auto hit = physics->raycast(Vec3(0, 10, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    // object is the owner of the shape that was hit, bodyObject the owner of the rigid body
    // carrying it.
    EXPECT_EQ(hit->object, foot);
    EXPECT_EQ(hit->bodyObject, root);
}

TEST_F(Bodies, GameCodePlacingASimulatedBodyMovesItThere) {
    GameObject* o = crate("Thrown", Vec3(0));
    auto* rb = o->getComponent<Rigidbody>();
    rb->useGravity = false;
    rb->addForce(Vec3(50, 0, 0));
    step();
    float v = rb->velocity().x;
    // A new position from game code replaces the simulated one but keeps the velocity: 50 on a
    // mass of 1 gave a speed of 1, so the next step ends at 100.02.
    o->setPosition(Vec3(100, 0, 0));
    step();
    EXPECT_NEAR(o->position().x, 100 + v * 0.02f, 1e-3) << "it goes on from where it was put";
    rb->isKinematic = true;
    step();
    Vec3 held = o->position();
    step(5);
    EXPECT_EQ(o->position(), held) << "a body made kinematic stops";
}

}  // namespace
}  // namespace chomp::test
