// The game scene: one simulated frame at the heaviest stage with the autopilot (stage 12:
// ten rivals, forty gunmen and ten bunkers firing, the crowds walking), the same in an arena
// four times as large (three more copies of the city beside it, idle and far from play: what
// still objects cost), and the set-up of that match (loading the scene and its first frame,
// where the set-up runs). GameFrameInWindow/N: the same frames drawn into a window on SDL's
// offscreen driver without MSAA, in the plain arena (1) and the four-times one (4), timed on
// the main thread's own clock (the software renderer rasterises on threads of its own).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "app/harness.hpp"

namespace chomp {
namespace {

// The first city's half width, with room to spare (it spans about 145 units each way).
constexpr float kCityReach = 200;

// Points where the match places its rivals: a copy's must not take part, or most rivals
// would start in the copies and the two benchmarks would time different matches.
void dropRivalPoints(GameObject& o) {
    if (o.tag() == "enemyCreatPoint") o.setTag("");
    for (size_t i = 0; i < o.childCount(); ++i) dropRivalPoints(*o.child(i));
}

// Copies of the city, side by side with the first. Nothing in a copy moves: its props wait
// to be eaten, and the match (rivals, crowds, gunmen, bunkers) stays in the first city.
void growArena(Harness& h, int times) {
    GameObject* arena = h.engine.find("Arena");
    if (!arena) return;
    const float step = 2 * kCityReach;
    for (int i = 1; i < times; ++i)
        dropRivalPoints(*h.engine.instantiate(
            arena, arena->position() + Vec3(step * float(i % 2), 0, step * float(i / 2)),
            arena->rotation()));
}

// Rivals out of the first city: none when the copies stay out of the match.
int rivalsAway(Harness& h) {
    int n = 0;
    for (GameObject* r : h.engine.findAllWithTag("enemy"))
        n += std::fabs(r->position().x) > kCityReach || std::fabs(r->position().z) > kCityReach;
    return n;
}

// Both arenas play the same frames: 80 s of a match after its first two (left to itself, the
// benchmark would time the plain arena over more of the match than the slower four-times
// one, and the two would not compare).
constexpr int kMatchFrames = 60 * 80;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void GameFrame(benchmark::State& st, int arenas, bool window = false) {
    HarnessOptions o;
    o.seed = 11;
    if (window) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        o.window = WindowOptions{};
        o.window->msaa = 0;
    }
    Harness h(o);
    if (window && !h.window) {
        st.SkipWithError("no offscreen window");
        return;
    }
    h.store().setInt("CurrentLevel", 12);  // past the last stage row: 90 s, ten rivals, 40 gunmen
    h.engine.setFlag("autopilot", true);
    h.loadScene("game");
    growArena(h, arenas);
    h.frames(120);  // into the match
    int frames = 0;
    double bulletsSeen = 0, away = 0, samples = 0;
    for (auto _ : st) {
        if (window) {
            double t0 = threadSeconds();
            h.frames(1);
            h.window->present(h.engine);
            st.SetIterationTime(threadSeconds() - t0);
        } else {
            h.frames(1);
        }
        if (frames % 60 == 0) {  // bullets in flight and rivals astray, once a second, untimed
            st.PauseTiming();
            for (GameObject* r : h.engine.roots()) bulletsSeen += r->name() == "BulletGunEnemy";
            away += rivalsAway(h);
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
    st.counters["rivalsAway"] = samples > 0 ? away / samples : 0;
}

void GameFrameHeaviestStage(benchmark::State& st) {
    GameFrame(st, 1);
}
BENCHMARK(GameFrameHeaviestStage)->Unit(benchmark::kMicrosecond)->Iterations(kMatchFrames);

void GameFrameFourTimesArena(benchmark::State& st) {
    GameFrame(st, 4);
}
BENCHMARK(GameFrameFourTimesArena)->Unit(benchmark::kMicrosecond)->Iterations(kMatchFrames);

void GameFrameInWindow(benchmark::State& st) {
    GameFrame(st, int(st.range(0)), true);
}
BENCHMARK(GameFrameInWindow)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kMatchFrames / 4);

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
