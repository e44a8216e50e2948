/*
 * Gives a test an engine whose log does not echo, and a component that journals its lifecycle
 * calls under its object's name. Each Probe copies the static default journal as it is
 * constructed, so a test must set that default before it loads a scene; with none set, calls go
 * unrecorded.
 */
#pragma once
// A small engine for tests: components registered once, scenes built from JSON text.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.hpp"
#include "platform/data/json.hpp"

namespace chomp::test {

// Records handler calls in order, so tests can compare lifecycles.
class Probe : public Component {
    CHOMP_COMPONENT(Probe, "Probe")
public:
    int value = 0;
    ObjectRef target;
    static inline std::vector<std::string>* defaultJournal = nullptr;
    std::vector<std::string>* journal = defaultJournal;
    int seenAtSetUp = -1;
    int frames = 0;
    static void describe(TypeBuilder<Probe>& t) {
        t.field("value", &Probe::value).field("target", &Probe::target);
    }
    void note(const std::string& what) {
        if (journal) journal->push_back(gameObject().name() + ":" + what);
    }
    void onCreate() override { note("create"); }
    void onSwitchOn() override { note("on"); }
    void onSetUp() override {
        // Keeps the value as it stood when set-up ran, so a test can tell whether the field was
        // filled in before that.
        seenAtSetUp = value;
        note("setup");
    }
    void onFrame() override {
        ++frames;
        note("frame");
    }
    void onSwitchOff() override { note("off"); }
    void onDestroy() override { note("destroy"); }
};

inline void registerTestComponents() {
    // The flag outlives each fixture, so Probe is registered once per process.
    static bool done = false;
    if (done) return;
    done = true;
    registry().add<Probe>();
}

struct EngineFixture : ::testing::Test {
    EngineFixture() : engine(EngineOptions{CHOMP_TEST_DATA}) {
        registerTestComponents();
        engine.log().setEcho(false);
    }
    void load(const std::string& json) {
        engine.loadSceneJson(Json::parse(json), "test.json", "test");
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    Engine engine;
};

}  // namespace chomp::test
