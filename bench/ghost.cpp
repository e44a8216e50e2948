// What a race's ghost costs a frame: the game scene at a 90-second stage with the autopilot,
// alone and racing a recording of the same stage (its second engine stepped alongside),
// headless and drawn in an offscreen window (SDL_VIDEODRIVER=offscreen, 540 x 960, no MSAA).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/ghost_run.hpp"
#include "app/harness.hpp"
#include "app/replay_run.hpp"
#include "game/match_plan.hpp"
#include "match/match_manager.hpp"

namespace chomp {
namespace {

constexpr int kStage = 8;         // ten rivals, 90 s
constexpr int kFrames = 60 * 80;  // of a 90-second match, after its first two seconds

Replay recording() {
    static const Replay r = [] {
        HarnessOptions o;
        o.seed = 23;
        Harness h(o);
        h.store().setInt("CurrentLevel", kStage);
        h.engine.setFlag("autopilot", true);
        std::optional<Replay> got;
        auto* rec = h.engine.addSystem(std::make_unique<ReplayRecorder>(
            h.engine, false, 1.0f / 60, [&](Replay&& x) { got = std::move(x); }));
        h.loadScene("game");
        h.run(92);
        rec->finish();
        return std::move(*got);
    }();
    return r;
}

void RaceFrame(benchmark::State& st, bool ghost, bool window) {
    if (window) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const Replay r = recording();
    HarnessOptions o;
    o.seed = 7;
    if (window) o.window = WindowOptions{540, 960, false, "Chomp bench", 0};
    Harness h(o);
    if (window && !h.window) {
        st.SkipWithError("no window");
        return;
    }
    h.store().setInt("CurrentLevel", kStage);
    h.engine.setFlag("autopilot", true);
    auto start = [&] {
        if (ghost)
            MatchPlan::of(h.engine)->planRace(ghostEntryOf(r, CHOMP_SOURCE_ASSETS, h.dataDir()));
        h.loadScene("game");
        h.frames(120);
    };
    start();
    int frames = 0;
    for (auto _ : st) {
        h.frames(1);
        if (h.window) h.window->present(h.engine);
        if (++frames == kFrames) {
            st.PauseTiming();
            start();
            frames = 0;
            st.ResumeTiming();
        }
    }
}

void Headless(benchmark::State& st) {
    RaceFrame(st, st.range(0) != 0, false);
}
BENCHMARK(Headless)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void Window(benchmark::State& st) {
    RaceFrame(st, st.range(0) != 0, true);
}
BENCHMARK(Window)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace
}  // namespace chomp
