// Shapes follow their objects (position, rotation, parents, scale) and ray casts find the
// first of them.
#include <cmath>

#include "fixture.hpp"
#include "platform/data/json.hpp"

namespace chomp::test {
namespace {

using Shapes = PhysicsFixture;

// Distance from (10, 0, 0) looking along -x to the first shape, or -1.
float distanceFromTheRight(PhysicsSystem& p, float y = 0) {
    // Triggers are skipped by default, so only solid shapes count here. Raising y shifts the ray
    // up without tilting it, which lets a test probe a shape at several heights.
    auto hit = p.raycast(Vec3(10, y, 0), Vec3(-1, 0, 0));
    return hit ? hit->distance : -1;
}

// Each expected distance is 10 minus the x of the crate's right side. The crate is 4 long, so that
// side lies 2 right of its centre: centre 0 gives 8, centre 3 gives 5. Every move needs a step
// before the ray shows it.
TEST_F(Shapes, AMovedObjectsShapeFollowsItFromTheNextStep) {
    GameObject* parent = object("Parent", Vec3(0));
    GameObject* o = object("Crate", Vec3(0), parent);
    box(o, Vec3(4, 1, 1), false);  // long along its own x
    step();
    EXPECT_NEAR(distanceFromTheRight(*physics), 8, 1e-4);

    o->setPosition(Vec3(3, 0, 0));
    step();
    EXPECT_NEAR(distanceFromTheRight(*physics), 5, 1e-4);

    // The crate stood at x = 3 in the world, and the parent's move of -3 carries it back to 0, so
    // the distance is 8 again.
    parent->setPosition(Vec3(-3, 0, 0));  // the child goes along
    step();
    EXPECT_NEAR(distanceFromTheRight(*physics), 8, 1e-4);

    // A local position of zero puts the crate's centre on the parent at x = -3. Its right side is
    // then at -1, hence 11.
    o->setLocalPosition(Vec3(0));  // at the parent, x = -3
    step();
    EXPECT_NEAR(distanceFromTheRight(*physics), 11, 1e-4);

    // After the quarter turn only half of the 1-wide side points along x, so the right side is at
    // -3 + 0.5 = -2.5 and the distance is 12.5.
    parent->setEulerAngles(Vec3(0, 90, 0));  // now long along z
    step();
    EXPECT_NEAR(distanceFromTheRight(*physics), 12.5f, 1e-3);

    // Contacts come from the new place too.
    GameObject* t = triggerBall("T", Vec3(-3, 0, 1.8f), 0.25f);
    (void)t;
    // T spans z from 1.55 to 2.05 and the turned crate reaches z = 2, so they overlap. Unturned,
    // the crate would end at z = 0.5 and miss T, so this contact proves that the rotation reached
    // the contact search as well as the rays.
    step();
    EXPECT_EQ(take(), (Lines{"T:begin:Crate"})) << "only T records";
}

// One shape at the origin and the distance at which a ray from the right must meet it. What size
// means depends on kind: a sphere reads only x, a capsule reads all three numbers.
struct ScaleCase {
    const char* what;
    int kind;   // 0 box, 1 sphere, 2 capsule
    Vec3 size;  // box size; or (radius, height, direction)
    Vec3 center;
    Vec3 scale;
    float distance;  // from (10, 0, 0) along -x
};

// The distance is 10 minus how far the shape reaches along +x. The sphere of radius 0.5 under
// scale (1, 3, 2) takes the 3, reaches 1.5 and gives 8.5. With centre 1 and scale 2 the middle
// lands at 2 and the radius becomes 1, giving 7. The fattened capsule only gets wider: its height
// of 4 along x still ends at 2, giving 8.
TEST_F(Shapes, ScaleAndShapeFieldsSetTheSizeInTheWorld) {
    const ScaleCase cases[] = {
        {"unit box", 0, Vec3(1), Vec3(0), Vec3(1), 9.5f},
        {"box stretched along x", 0, Vec3(1, 2, 4), Vec3(0), Vec3(2, 1, 1), 9},
        {"negative scale counts as its size", 0, Vec3(1), Vec3(0), Vec3(-3, 1, 1), 8.5f},
        {"sphere takes the largest scale", 1, Vec3(0.5f, 0, 0), Vec3(0), Vec3(1, 3, 2), 8.5f},
        {"sphere centre is scaled too", 1, Vec3(0.5f, 0, 0), Vec3(1, 0, 0), Vec3(2), 7},
        {"capsule along x", 2, Vec3(0.5f, 4, 0), Vec3(0), Vec3(1), 8},
        {"capsule along y", 2, Vec3(0.5f, 4, 1), Vec3(0), Vec3(1), 9.5f},
        {"capsule along x, fattened", 2, Vec3(0.5f, 4, 0), Vec3(0), Vec3(1, 2, 1), 8},
        {"capsule shorter than its width is a ball", 2, Vec3(1, 0.5f, 0), Vec3(0), Vec3(1), 9},
    };
    for (const auto& c : cases) {
        GameObject* o = object(c.what, Vec3(0));
        o->setLocalScale(c.scale);
        Collider* col = nullptr;
        if (c.kind == 0) {
            col = box(o, c.size, false);
        } else if (c.kind == 1) {
            col = sphere(o, c.size.x, false);
        } else {
            auto* cap = o->addComponent<CapsuleCollider>();
            cap->radius = c.size.x;
            cap->height = c.size.y;
            cap->direction = int(c.size.z);
            col = cap;
        }
        col->center = c.center;
        step();
        EXPECT_NEAR(distanceFromTheRight(*physics), c.distance, 1e-3) << c.what;
        // A destroyed object stays in the simulation until the end of a step. Without the step
        // below, the next case's ray could meet this shape instead of its own.
        engine.destroy(o);
        step();
    }
}

// The journal is not taken inside the loop, so it must stay empty through scale 5 (radius 2.5) and
// hold the begin events after scale 6 (radius 3).
TEST_F(Shapes, AGrowingShapeReachesWhatItDidNotTouch) {
    GameObject* eater = triggerBall("Eater", Vec3(0), 0.5f);
    solidBox("Food", Vec3(3.2f, 0, 0));  // its near face at 2.7
    for (int i = 0; i < 6; ++i) {
        eater->setLocalScale(Vec3(1.0f + i));  // radius 0.5 .. 3
        step();
        // Touches once the radius passes 2.7, at a scale of 6.
        EXPECT_EQ(journal.empty(), i < 5) << "scale " << 1 + i;
    }
    EXPECT_EQ(take(), (Lines{"Eater:begin:Food", "Food:begin:Eater"}));
    // The scale of 6 still applies, so the radius in the world becomes 0.6, well short of the
    // food's face at 2.7.
    eater->getComponent<SphereCollider>()->radius = 0.1f;  // a field edit shrinks it again
    step();
    EXPECT_EQ(take(), (Lines{"Eater:end:Food", "Food:end:Eater"}));
}

TEST_F(Shapes, RaysReportTheFirstShapeItsObjectAndItsBody) {
    triggerBall("Trigger", Vec3(3, 0, 0));
    GameObject* near = solidBox("Near", Vec3(5, 0, 0));
    GameObject* body = object("Body", Vec3(10, 0, 0));
    body->addComponent<Rigidbody>()->isKinematic = true;
    GameObject* part = solidBox("Part", Vec3(10, 0, 0));
    part->setParent(body);
    solidBox("Behind", Vec3(0, 0, -5));  // behind the origin

    // The direction has length 2, yet the distance comes out as 4.5 in world units: the length of
    // the direction does not matter.
    auto hit = physics->raycast(Vec3(0), Vec3(2, 0, 0));  // before any step: shapes are in
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, near) << "triggers are skipped by default";
    EXPECT_EQ(hit->collider, near->getComponent<BoxCollider>());
    EXPECT_EQ(hit->bodyObject, nullptr);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4);
    EXPECT_NEAR(hit->point.x, 4.5f, 1e-4);

    // The last argument lets the ray see triggers, so the ball in front of Near, with its edge at
    // 2.5, now comes first.
    hit = physics->raycast(Vec3(0), Vec3(1, 0, 0), true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Trigger");
    EXPECT_NEAR(hit->distance, 2.5f, 1e-4);

    // A shape that contains the start of the ray is not reported. The next one is Part, whose body
    // sits on its parent, so object and bodyObject differ.
    hit = physics->raycast(Vec3(5, 0, 0), Vec3(1, 0, 0));  // starts inside Near
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, part);
    EXPECT_EQ(hit->bodyObject, body);

    EXPECT_FALSE(physics->raycast(Vec3(0, 5, 0), Vec3(1, 0, 0))) << "passes above everything";
    EXPECT_FALSE(physics->raycast(Vec3(20, 0, 0), Vec3(1, 0, 0))) << "points away from the scene";
    EXPECT_FALSE(physics->raycast(Vec3(0), Vec3(0))) << "no direction";

    // Far away is still in reach: the ray has no length limit.
    solidBox("Far", Vec3(0, 0, 5000));
    // The box was added without a step in between and is hit all the same. Its near face is at
    // 4999.5, less the start at 10.
    hit = physics->raycast(Vec3(0, 0, 10), Vec3(0, 0, 1));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4989.5f, 1e-2);
}

// The walk through the broadphase stops early and may skip the tree of moving shapes: it
// must still find what a test of every shape finds, wherever Bullet keeps each shape.
TEST_F(Shapes, RaysFindTheNearestShapeAsATestOfEveryShapeWould) {
    Random& r = engine.random();
    r.seed(3);
    struct Placed {
        GameObject* obj;
        Vec3 pos;
    };
    std::vector<Placed> boxes;
    for (int i = 0; i < 300; ++i) {
        Vec3 at(r.rangeFloat(-20, 20), r.rangeFloat(-2, 2), r.rangeFloat(-20, 20));
        boxes.push_back({solidBox("Box" + std::to_string(i), at), at});
    }
    std::vector<GameObject*> walkers;  // triggers on the move: the moving tree
    for (int i = 0; i < 30; ++i)
        walkers.push_back(triggerBall("Walker" + std::to_string(i), Vec3(0), 1.5f));
    auto walk = [&](int n) {
        for (int s = 0; s < n; ++s) {
            for (size_t i = 0; i < walkers.size(); ++i)
                walkers[i]->setPosition(Vec3(float(i) * 2 - 30, 0, float(s % 40) - 20));
            step();
        }
    };
    // The nearest entry into a unit box from outside it, by slabs.
    auto nearest = [&](Vec3 o, Vec3 d) {
        float best = 1e30f;
        GameObject* hit = nullptr;
        for (auto& b : boxes) {
            float t0 = -1e30f, t1 = 1e30f;
            for (int k = 0; k < 3; ++k) {
                float lo = b.pos[k] - 0.5f, hi = b.pos[k] + 0.5f;
                if (std::fabs(d[k]) < 1e-9f) {
                    if (o[k] < lo || o[k] > hi) t0 = 1e30f;
                    continue;
                }
                float a = (lo - o[k]) / d[k], c = (hi - o[k]) / d[k];
                t0 = std::max(t0, std::min(a, c));
                t1 = std::min(t1, std::max(a, c));
            }
            if (t0 <= t1 && t0 >= 0 && t0 < best) best = t0, hit = b.obj;
        }
        return std::pair(hit, best);
    };
    auto check = [&](const char* when) {
        for (int i = 0; i < 300; ++i) {
            Vec3 o(r.rangeFloat(-40, 40), r.rangeFloat(-4, 4), r.rangeFloat(-40, 40));
            Vec3 d = i % 3 ? glm::normalize(Vec3(r.rangeFloat(-1, 1), r.rangeFloat(-0.2f, 0.2f),
                                                 r.rangeFloat(-1, 1)))
                           : Vec3(i % 2 ? 1 : -1, 0, 0);  // along the axes, as grazing rays go
            auto [want, at] = nearest(o, d);
            auto hit = physics->raycast(o, d);
            ASSERT_EQ(hit ? hit->object : nullptr, want) << when << ", ray " << i;
            if (hit) {
                EXPECT_NEAR(hit->distance, at, 1e-3) << when << ", ray " << i;
            }
        }
    };
    walk(1);
    check("the boxes just entered");
    walk(5);
    check("the boxes settled, only triggers moving");
    boxes[7].pos = Vec3(0, 0, 35);
    boxes[7].obj->setPosition(boxes[7].pos);
    walk(1);
    check("a box moved");

    // A trigger made solid since the last step is hit at once, though it moves with the
    // triggers; of two shapes entered at the same distance the first created wins.
    walk(5);
    GameObject* w = walkers[0];
    w->getComponent<SphereCollider>()->isTrigger = false;
    auto hit = physics->raycast(w->position() - Vec3(0, 0, 10), Vec3(0, 0, 1));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, w);
    GameObject* first = solidBox("First", Vec3(0, 50, 0));
    solidBox("Second", Vec3(0, 50, 0), Vec3(1, 1, 0.5f));
    hit = physics->raycast(Vec3(-5, 50, 0), Vec3(1, 0, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, first);
}

// Switching a shape or its object off or on shows in the very next ray, without a step. Destroying
// is different: the object goes only when a step ends.
TEST_F(Shapes, RaysMissShapesThatLeftTheSimulation) {
    GameObject* a = solidBox("A", Vec3(3, 0, 0));
    GameObject* b = solidBox("B", Vec3(6, 0, 0));
    GameObject* c = solidBox("C", Vec3(9, 0, 0));
    auto first = [&] {
        auto h = physics->raycast(Vec3(0), Vec3(1, 0, 0));
        return h ? h->object->name() : std::string("none");
    };
    EXPECT_EQ(first(), "A");
    a->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(first(), "B");
    b->setActive(false);
    EXPECT_EQ(first(), "C");
    engine.destroy(c);
    EXPECT_EQ(first(), "C") << "a destroyed object stays until the end of the step";
    step();
    EXPECT_EQ(first(), "none");
    // The count covers shapes that take part: A is disabled, B is switched off and C is gone.
    EXPECT_EQ(physics->shapeCount(), 0u);
    b->setActive(true);
    EXPECT_EQ(first(), "B");
}

TEST_F(Shapes, RaysHitRotatedBoxesAndCapsulesOnTheirSurface) {
    GameObject* o = object("Diamond", Vec3(0));
    o->setEulerAngles(Vec3(0, 45, 0));
    box(o, Vec3(2), false);
    step();
    // A box of side 2 turned by 45 degrees points a vertical edge at the ray, at x = sqrt(2). The
    // edge is upright, so the ray at height 0.5 meets it at the same distance.
    EXPECT_NEAR(distanceFromTheRight(*physics), 10 - std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(distanceFromTheRight(*physics, 0.5f), 10 - std::sqrt(2.0f), 1e-3);

    engine.destroy(o);
    GameObject* p = object("Pill", Vec3(0));
    auto* cap = p->addComponent<CapsuleCollider>();  // along y, half length 0.5, radius 0.5
    step();
    EXPECT_NEAR(distanceFromTheRight(*physics, 0.5f), 9.5f, 1e-3) << "side";
    // The cap's centre is at y = 0.5, so a ray at 0.9 passes 0.4 above it. The top of the pill is
    // at y = 1, which is why 1.01 misses.
    float capY = 0.9f;  // on the top cap: x = sqrt(0.25 - 0.4^2) = 0.3
    EXPECT_NEAR(distanceFromTheRight(*physics, capY), 9.7f, 1e-3);
    EXPECT_FLOAT_EQ(distanceFromTheRight(*physics, 1.01f), -1);
    (void)cap;
}

// Shapes that Bullet cannot take (its tree overflows past a million units; thousands of
// points in one place swamp its pair search) stay out of the simulation until they are back
// within reach. A value that is not a number never gets in: the transform keeps its last one.
TEST_F(Shapes, ShapesOutOfBulletsReachStayOutUntilTheyComeBack) {
    struct Case {
        const char* name;
        Vec3 parentScale;
        Vec3 localPosition;
        Vec3 localScale;
    } cases[] = {
        {"far away", Vec3(1e4f), Vec3(1e3f, 0, 0), Vec3(1e-4f)},
        {"too big", Vec3(1e4f), Vec3(0), Vec3(1e4f)},
        {"shrunk to a point", Vec3(0), Vec3(0), Vec3(1)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = object(std::string("P") + c.name, Vec3(0));
        GameObject* o = solidBox("Lost", Vec3(0));
        o->setParent(parent, false);
        parent->setLocalScale(c.parentScale);
        o->setLocalPosition(c.localPosition);
        o->setLocalScale(c.localScale);
        GameObject* t = triggerBall("T", Vec3(0));
        step(2);
        EXPECT_TRUE(take().empty());
        EXPECT_FALSE(physics->raycast(Vec3(-5, 0, 0), Vec3(1, 0, 0)));
        o->setLocalPosition(Vec3(NAN, 0.5f, INFINITY));  // kept: (x, 0.5, z) as they were
        EXPECT_EQ(o->localPosition().y, 0.5f);
        parent->setLocalScale(Vec3(1));
        o->setLocalPosition(Vec3(0.5f, 0, 0));
        o->setLocalScale(Vec3(1));
        step();
        EXPECT_EQ(take(), (Lines{"Lost:begin:T", "T:begin:Lost"}));
        engine.destroy(parent);
        engine.destroy(t);
        step();
        take();
    }
}

TEST_F(Shapes, FieldsLoadFromScenesAndCopyWithTheirObjects) {
    engine.loadSceneJson(Json::parse(R"({"objects": [
        {"name": "Ball", "components": [
            {"type": "SphereCollider", "radius": 2, "isTrigger": true, "center": [0, 1, 0]},
            {"type": "Rigidbody", "mass": 3, "isKinematic": true, "useGravity": false,
             "freezePositionX": true, "freezeRotationZ": true}]},
        {"name": "Pill", "components": [
            {"type": "CapsuleCollider", "enabled": false, "radius": 0.25, "height": 3, "direction": 2}]},
        {"name": "Crate", "components": [{"type": "BoxCollider", "size": [1, 2, 3]}]}]})"),
                         "physics.json", "physics");
    GameObject* ball = engine.find("Ball");
    auto* s = ball->getComponent<SphereCollider>();
    auto* rb = ball->getComponent<Rigidbody>();
    EXPECT_EQ(s->radius, 2);
    EXPECT_TRUE(s->isTrigger);
    EXPECT_EQ(s->center, Vec3(0, 1, 0));
    EXPECT_EQ(rb->mass, 3);
    EXPECT_TRUE(rb->isKinematic && !rb->useGravity && rb->freezePositionX && rb->freezeRotationZ);
    EXPECT_FALSE(rb->freezePositionY);
    auto* cap = engine.find("Pill")->getComponent<CapsuleCollider>();
    EXPECT_EQ(cap->height, 3);
    EXPECT_EQ(cap->direction, 2);
    EXPECT_EQ(engine.find("Crate")->getComponent<BoxCollider>()->size, Vec3(1, 2, 3));
    EXPECT_EQ(physics->shapeCount(), 2u) << "the disabled capsule stays out";

    GameObject* copy = engine.instantiate(ball, Vec3(50, 0, 0), identityQuat());
    EXPECT_EQ(copy->getComponent<SphereCollider>()->radius, 2);
    // The copy's shape counts at once, before any step.
    EXPECT_EQ(physics->shapeCount(), 3u);
    // The ball is a trigger, so the ray has to ask for triggers. The copy's top is at y = 1 + 2 =
    // 3, which is 7 below the start at 10.
    auto hit = physics->raycast(Vec3(50, 10, 0), Vec3(0, -1, 0), true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, copy);
    EXPECT_NEAR(hit->distance, 7, 1e-4) << "centre 1 up, radius 2";
}

}  // namespace
}  // namespace chomp::test
