/*
 * Turns contact events into lines of text that a test can compare with an expected list. A test
 * places objects with the helpers and calls step(); the physics system then calls the recorders,
 * which append to the journal through a shared static pointer, and take() hands the lines over.
 * Since that pointer is static, only one fixture can be collecting at a time.
 */
#pragma once
// An engine with the physics system, and a component that writes down the contacts it gets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/data/fields.hpp"
#include "platform/physics/physics.hpp"

namespace chomp::test {

using Lines = std::vector<std::string>;

// Notes every contact event as "self:begin:other" and may run a test's own reaction.
class Recorder : public Component {
    CHOMP_COMPONENT(Recorder, "Recorder")
public:
    // Null outside a fixture's life, and then nothing is written down.
    static inline Lines* journal = nullptr;
    std::function<void(Recorder&, Collider&, const std::string& kind)> react;

    void onContactBegin(Collider& other) override { note("begin", other); }
    void onContactStay(Collider& other) override { note("stay", other); }
    void onContactEnd(Collider& other) override { note("end", other); }

private:
    // The line is written before the reaction runs, so a reaction that throws or switches objects
    // off still leaves its own line, such as "A:begin:X".
    void note(const std::string& kind, Collider& other) {
        if (journal)
            journal->push_back(gameObject().name() + ":" + kind + ":" + other.gameObject().name());
        if (react) react(*this, other, kind);
    }
};

inline void registerPhysicsTestComponents() {
    // The fixture is built anew for each test, but the component types are registered once per
    // process.
    static bool done = false;
    if (done) return;
    done = true;
    registerPhysicsComponents(registry());
    registry().add<Recorder>();
}

struct PhysicsFixture : ::testing::Test {
    PhysicsFixture() : engine(EngineOptions{CHOMP_TEST_DATA}) {
        registerPhysicsTestComponents();
        engine.log().setEcho(false);
        physics = engine.addSystem(std::make_unique<PhysicsSystem>());
        Recorder::journal = &journal;
    }
    // Members are destroyed in reverse order, the journal before the engine. Clearing the pointer
    // first keeps a recorder from writing to a dead list while the engine shuts down.
    ~PhysicsFixture() override { Recorder::journal = nullptr; }

    GameObject* object(const std::string& name, Vec3 pos, GameObject* parent = nullptr) {
        GameObject* o = engine.createObject(name, parent);
        o->setPosition(pos);
        return o;
    }
    SphereCollider* sphere(GameObject* o, float radius, bool trigger) {
        auto* s = o->addComponent<SphereCollider>();
        s->radius = radius;
        s->isTrigger = trigger;
        return s;
    }
    // The size is the full edge length: a box of size 1 at x = 3 starts at 2.5.
    BoxCollider* box(GameObject* o, Vec3 size, bool trigger) {
        auto* b = o->addComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return b;
    }
    // An object with a shape and a recorder.
    GameObject* triggerBall(const std::string& name, Vec3 pos, float radius = 0.5f) {
        GameObject* o = object(name, pos);
        sphere(o, radius, true);
        o->addComponent<Recorder>();
        return o;
    }
    GameObject* solidBox(const std::string& name, Vec3 pos, Vec3 size = Vec3(1)) {
        GameObject* o = object(name, pos);
        box(o, size, false);
        o->addComponent<Recorder>();
        return o;
    }

    // One frame of exactly one physics step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.frame(0.02f);
    }
    // Swapping empties the journal, so each call returns only what came since the last one.
    Lines take() {
        Lines out;
        out.swap(journal);
        return out;
    }

    Engine engine;
    PhysicsSystem* physics = nullptr;
    Lines journal;
};

}  // namespace chomp::test
