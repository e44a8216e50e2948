// Physics: one step of an arena-sized scene, and one ray cast into it.
//
// The scene: 2,000 static boxes on a grid, 300 small trigger balls that game code moves by
// setting their positions every step (crowds, bullets), and 20 large trigger balls that grow
// (eating volumes). Goals on the development machine: a step under 1 ms, a ray under 5 us.
#include "platform/physics/physics.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/physics/bullet_world.hpp"

namespace chomp {
namespace {

constexpr int kBoxes = 2000, kBalls = 300, kEaters = 20;
constexpr float kSpacing = 3;  // boxes of size 2, 1 apart

struct Scene {
    Engine engine{EngineOptions{CHOMP_SOURCE_ASSETS}};
    PhysicsSystem* physics = nullptr;
    std::vector<GameObject*> balls, eaters;
    std::vector<Vec3> ballCentres;
    int steps = 0;

    Scene() {
        static bool registered = false;
        if (!registered) registerPhysicsComponents(registry());
        registered = true;
        engine.log().setEcho(false);
        physics = engine.addSystem(std::make_unique<PhysicsSystem>());
        for (int i = 0; i < kBoxes; ++i) {
            GameObject* o = engine.createObject("box" + std::to_string(i));
            o->setPosition(Vec3((i % 50) * kSpacing, 0, (i / 50) * kSpacing));
            o->addComponent<BoxCollider>()->size = Vec3(2);
            o->addComponent<Rigidbody>()->freezeAll(true);
        }
        Random& r = engine.random();
        r.seed(7);
        for (int i = 0; i < kBalls; ++i) {
            GameObject* o = engine.createObject("ball" + std::to_string(i));
            auto* s = o->addComponent<SphereCollider>();
            s->radius = 0.5f;
            s->isTrigger = true;
            balls.push_back(o);
            ballCentres.push_back(Vec3(r.rangeFloat(0, 147), 0, r.rangeFloat(0, 117)));
        }
        for (int i = 0; i < kEaters; ++i) {
            GameObject* o = engine.createObject("eater" + std::to_string(i));
            o->setPosition(Vec3(r.rangeFloat(0, 147), 0, r.rangeFloat(0, 117)));
            auto* s = o->addComponent<SphereCollider>();
            s->radius = 3;
            s->isTrigger = true;
            eaters.push_back(o);
        }
        if (const char* out = std::getenv("CHOMP_BENCH_PHYSICS_SCENE")) writeLayout(out);
        for (int i = 0; i < 100; ++i) step();  // two seconds: the broadphase has settled
    }

    // The random part of the scene, for a peer in another engine to build the same one
    // (tools/godot_compare.py): ball centres and eater places as x, z pairs.
    void writeLayout(const char* path) const {
        std::ofstream f(path);
        f.precision(9);
        auto list = [&](const char* name, const std::vector<Vec3>& at) {
            f << '"' << name << "\": [";
            for (size_t i = 0; i < at.size(); ++i)
                f << (i ? ", " : "") << '[' << at[i].x << ", " << at[i].z << ']';
            f << ']';
        };
        std::vector<Vec3> places;
        for (auto* e : eaters) places.push_back(e->position());
        f << "{\"boxes\": " << kBoxes << ", \"columns\": 50, \"spacing\": " << kSpacing << ", ";
        list("balls", ballCentres);
        f << ", ";
        list("eaters", places);
        f << "}\n";
    }

    // What game code does between two steps: balls walk in circles, eaters grow.
    void move() {
        ++steps;
        float t = steps * 0.02f;
        for (size_t i = 0; i < balls.size(); ++i) {
            float a = t * 2 + float(i);
            balls[i]->setPosition(ballCentres[i] + Vec3(std::cos(a) * 3, 0, std::sin(a) * 3));
        }
        float grow = 1 + std::fmod(t, 2.0f);  // radius 3 to 9, then back
        for (auto* e : eaters) e->setLocalScale(Vec3(grow));
    }
    void step() {
        move();
        physics->onPhysicsSimulate(engine, 0.02f);
        physics->onPhysicsDispatch(engine);
    }
};

// Counters: pairs in the broadphase and contacts (touching pairs) at the end; begins and ends,
// first and last contacts a step, over whole growth cycles of the eaters (100 steps, from the
// 100th on), which is what tools/godot_compare.py checks against Godot's enter and exit
// signals over the same steps.
void BM_PhysicsStep(benchmark::State& st) {
    Scene s;
    auto& impl = *s.physics->impl;
    double begins = 0, ends = 0, cycleBegins = 0, cycleEnds = 0, cycles = 0;
    for (auto _ : st) {
        s.move();
        s.physics->onPhysicsSimulate(s.engine, 0.02f);
        for (auto& ev : impl.events) {
            cycleBegins += ev.kind == PhysicsSystem::Impl::Kind::Begin;
            cycleEnds += ev.kind == PhysicsSystem::Impl::Kind::End;
        }
        s.physics->onPhysicsDispatch(s.engine);
        if (s.steps % 100 == 0) {
            begins += cycleBegins;
            ends += cycleEnds;
            cycleBegins = cycleEnds = 0;
            cycles += 1;
        }
    }
    st.counters["pairs"] =
        double(impl.broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
    st.counters["contacts"] = double(impl.prev.size());
    st.counters["begins"] = cycles > 0 ? begins / (cycles * 100) : 0;
    st.counters["ends"] = cycles > 0 ? ends / (cycles * 100) : 0;
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// The same step inside a whole engine frame (components, destroys, no renderer).
void BM_FrameWithOnePhysicsStep(benchmark::State& st) {
    Scene s;
    for (auto _ : st) {
        s.move();
        s.engine.frame(0.02f);
    }
}
BENCHMARK(BM_FrameWithOnePhysicsStep)->Unit(benchmark::kMicrosecond);

// The see-through camera's ray: from above and behind, down into the grid.
void BM_RaycastFromCamera(benchmark::State& st) {
    Scene s;
    Vec3 from(75, 30, -30), dir = glm::normalize(Vec3(0, -30, 90));
    for (auto _ : st) benchmark::DoNotOptimize(s.physics->raycast(from, dir));
}
BENCHMARK(BM_RaycastFromCamera);

// A ray that grazes a whole row of boxes and hits nothing: the most the broadphase walks.
void BM_RaycastAlongAGap(benchmark::State& st) {
    Scene s;
    Vec3 from(-10, 0, 1.5f), dir(1, 0, 0);
    for (auto _ : st) benchmark::DoNotOptimize(s.physics->raycast(from, dir));
}
BENCHMARK(BM_RaycastAlongAGap);

// The one-off rebuild of the broadphase tree after a scene load (or a flood of entries).
void BM_BroadphaseRebuild(benchmark::State& st) {
    Scene s;
    for (auto _ : st) s.physics->impl->rebalance();
}
BENCHMARK(BM_BroadphaseRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace chomp
