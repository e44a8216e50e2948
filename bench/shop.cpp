// The shop scene: loading it and its first frame (with the UI's draw list, what a window
// would draw), coming from the menu (the shop itself stands in for it) and from a match.
#include <benchmark/benchmark.h>

#include "app/harness.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {
namespace {

void firstFrame(Harness& h) {
    h.frames(1);
    auto* ui = h.engine.system<UiSystem>();
    benchmark::DoNotOptimize(ui->buildDrawList(h.engine, {1080, 1920}).batches.size());
}

void ShopOpen(benchmark::State& st) {
    Harness h;
    h.store().setInt("CoinGame", 400);
    h.loadScene("Shop");
    h.frames(1);
    for (auto _ : st) {
        h.loadScene("Shop");
        firstFrame(h);
    }
    st.counters["objects"] = double(h.engine.objectCount());
}
BENCHMARK(ShopOpen)->Unit(benchmark::kMillisecond);

void ShopOpenFromMatch(benchmark::State& st) {
    Harness h;
    for (auto _ : st) {
        st.PauseTiming();
        h.loadScene("game");
        h.frames(1);
        st.ResumeTiming();
        h.loadScene("shop");
        firstFrame(h);
    }
}
BENCHMARK(ShopOpenFromMatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace chomp
