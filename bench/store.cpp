// Store costs. Goal: a durable integer write (synced to disk before it returns) under 1 ms.
#include "platform/store/store.hpp"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/log.hpp"

namespace {

namespace fs = std::filesystem;

// A store in a fresh folder under the system's temporary directory (or $CHOMP_BENCH_DIR,
// to measure another disk).
struct BenchStore {
    fs::path dir;
    chomp::Log log;
    std::unique_ptr<chomp::Store> store;
    BenchStore() {
        const char* base = getenv("CHOMP_BENCH_DIR");
        std::string t =
            ((base ? fs::path(base) : fs::temp_directory_path()) / "chomp-bench-XXXXXX").string();
        if (mkdtemp(t.data())) dir = t;
        log.setEcho(false);
        store = chomp::openSqliteStore((dir / "prefs.db").string(), log);
    }
    ~BenchStore() {
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_SetIntDurable(benchmark::State& state) {
    BenchStore b;
    int32_t i = 0;
    for (auto _ : state) b.store->setInt("CoinGame", ++i);
    if (!b.log.lines().empty()) state.SkipWithError(b.log.lines()[0].text.c_str());
}
BENCHMARK(BM_SetIntDurable)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SetStringDurable(benchmark::State& state) {
    BenchStore b;
    // Alternate: writing the value already stored changes no page and syncs nothing.
    const std::string names[2] = {"Καρχαρίας", "Jaws"};
    int i = 0;
    for (auto _ : state) b.store->setString("yourName", names[++i & 1]);
    if (!b.log.lines().empty()) state.SkipWithError(b.log.lines()[0].text.c_str());
}
BENCHMARK(BM_SetStringDurable)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The match manager reads the coin count every frame.
void BM_GetInt(benchmark::State& state) {
    BenchStore b;
    for (int k = 0; k < 20; ++k) b.store->setInt("key" + std::to_string(k), k);
    b.store->setInt("CoinGame", 42);
    for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("CoinGame", 0));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

void BM_GetIntAbsent(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("UnlockedPlayer5", 0));
}
BENCHMARK(BM_GetIntAbsent)->Unit(benchmark::kMicrosecond);

// Opening checks every page; done once per run (and per `chomp prefs` command).
void BM_OpenExisting(benchmark::State& state) {
    BenchStore b;
    for (int k = 0; k < 20; ++k) b.store->setInt("key" + std::to_string(k), k);
    const std::string path = (b.dir / "prefs.db").string();
    for (auto _ : state) benchmark::DoNotOptimize(chomp::openSqliteStore(path, b.log));
}
BENCHMARK(BM_OpenExisting)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
