// Moving between the front end's scenes and the match: loading the next scene and its first
// frame (with the UI's draw list, what a window would draw), from the scene a player comes
// from. The shop's own loads are in bench/shop.cpp.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/harness.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {
namespace {

void SceneChange(benchmark::State& st, const char* from, const char* to) {
    Harness h;
    h.store().setString("yourName", "Zoë");
    for (auto _ : st) {
        st.PauseTiming();
        h.loadScene(from);
        h.frames(1);
        st.ResumeTiming();
        h.loadScene(to);
        h.frames(1);
        auto* ui = h.engine.system<UiSystem>();
        benchmark::DoNotOptimize(ui->buildDrawList(h.engine, {1080, 1920}).batches.size());
    }
    st.counters["objects"] = double(h.engine.objectCount());
}
BENCHMARK_CAPTURE(SceneChange, splash_to_menu, "splash", "main")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneChange, menu_to_match, "main", "game")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneChange, match_to_menu, "game", "main")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneChange, shop_to_menu, "Shop", "main")->Unit(benchmark::kMillisecond);

// The first scene of a run, in a fresh engine (making and ending the engine, with its
// service threads, is not counted).
void FirstScene(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        auto h = std::make_unique<Harness>();
        st.ResumeTiming();
        h->loadScene("splash");
        h->frames(1);
        benchmark::DoNotOptimize(h->engine.objectCount());
        st.PauseTiming();
        h.reset();
        st.ResumeTiming();
    }
}
BENCHMARK(FirstScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace chomp
