// The game scene: one simulated frame at the heaviest stage with the autopilot (stage 12:
// ten rivals, forty gunmen and ten bunkers firing, the crowds walking), and the set-up of
// that match (loading the scene and its first frame, where the set-up runs).
#include <benchmark/benchmark.h>

#include "app/harness.hpp"

namespace chomp {
namespace {

void GameFrameHeaviestStage(benchmark::State& st) {
    HarnessOptions o;
    o.seed = 11;
    Harness h(o);
    h.store().setInt("CurrentLevel", 12);  // past the last stage row: 90 s, ten rivals, 40 gunmen
    h.engine.setFlag("autopilot", true);
    h.loadScene("game");
    h.frames(120);  // into the match
    int frames = 0;
    double bulletsSeen = 0, samples = 0;
    for (auto _ : st) {
        h.frames(1);
        if (frames % 60 == 0) {  // how many bullets fly, once a second, outside the timing
            st.PauseTiming();
            for (GameObject* r : h.engine.roots()) bulletsSeen += r->name() == "BulletGunEnemy";
            samples += 1;
            st.ResumeTiming();
        }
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
    st.counters["bullets"] = samples > 0 ? bulletsSeen / samples : 0;
}
BENCHMARK(GameFrameHeaviestStage)->Unit(benchmark::kMicrosecond);

void MatchSetUp(benchmark::State& st) {
    HarnessOptions o;
    o.seed = 11;
    Harness h(o);
    h.store().setInt("CurrentLevel", 12);
    for (auto _ : st) {
        h.loadScene("game");
        h.frames(1);
    }
}
BENCHMARK(MatchSetUp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace chomp
