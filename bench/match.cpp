// The game scene: one simulated frame at the heaviest stage with the autopilot, and the
// set-up of a match (loading the scene and its first frame, where the set-up runs).
#include <benchmark/benchmark.h>

#include "app/harness.hpp"

namespace chomp {
namespace {

void GameFrameHeaviestStage(benchmark::State& st) {
    HarnessOptions o;
    o.seed = 11;
    Harness h(o);
    h.store().setInt("CurrentLevel", 9);  // the last stage row: 90 s, ten rivals
    h.engine.setFlag("autopilot", true);
    h.loadScene("game");
    h.frames(120);  // into the match
    int frames = 0;
    for (auto _ : st) {
        h.frames(1);
        // A match lasts 90 s: start a fresh one before it ends, outside the timing.
        if (++frames == 60 * 80) {
            st.PauseTiming();
            h.loadScene("game");
            h.frames(120);
            frames = 0;
            st.ResumeTiming();
        }
    }
    st.counters["objects"] = double(h.engine.objectCount());
}
BENCHMARK(GameFrameHeaviestStage)->Unit(benchmark::kMicrosecond);

void MatchSetUp(benchmark::State& st) {
    HarnessOptions o;
    o.seed = 11;
    Harness h(o);
    h.store().setInt("CurrentLevel", 9);
    for (auto _ : st) {
        h.loadScene("game");
        h.frames(1);
    }
}
BENCHMARK(MatchSetUp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace chomp
