// The game scene: one simulated frame at the heaviest stage with the autopilot (stage 12:
// ten rivals, forty gunmen and ten bunkers firing, the crowds walking), the same in an arena
// four times as large (three more copies of the city beside it, idle and far from play: what
// still objects cost), and the set-up of that match (loading the scene and its first frame,
// where the set-up runs).
#include <benchmark/benchmark.h>

#include "app/harness.hpp"

namespace chomp {
namespace {

// Copies of the city, side by side with the first.
void growArena(Harness& h, int times) {
    GameObject* arena = h.engine.find("Arena");
    if (!arena) return;
    const float step = 400;
    for (int i = 1; i < times; ++i)
        h.engine.instantiate(arena,
                             arena->position() + Vec3(step * float(i % 2), 0, step * float(i / 2)),
                             arena->rotation());
}

// Both arenas play the same frames: 80 s of a match after its first two (left to itself, the
// benchmark would time the plain arena over more of the match than the slower four-times
// one, and the two would not compare).
constexpr int kMatchFrames = 60 * 80;

void GameFrame(benchmark::State& st, int arenas) {
    HarnessOptions o;
    o.seed = 11;
    Harness h(o);
    h.store().setInt("CurrentLevel", 12);  // past the last stage row: 90 s, ten rivals, 40 gunmen
    h.engine.setFlag("autopilot", true);
    h.loadScene("game");
    growArena(h, arenas);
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
        if (++frames == kMatchFrames) {
            st.PauseTiming();
            h.loadScene("game");
            growArena(h, arenas);
            h.frames(120);
            frames = 0;
            st.ResumeTiming();
        }
    }
    st.counters["objects"] = double(h.engine.objectCount());
    st.counters["bullets"] = samples > 0 ? bulletsSeen / samples : 0;
}

void GameFrameHeaviestStage(benchmark::State& st) {
    GameFrame(st, 1);
}
BENCHMARK(GameFrameHeaviestStage)->Unit(benchmark::kMicrosecond)->Iterations(kMatchFrames);

void GameFrameFourTimesArena(benchmark::State& st) {
    GameFrame(st, 4);
}
BENCHMARK(GameFrameFourTimesArena)->Unit(benchmark::kMicrosecond)->Iterations(kMatchFrames);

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
