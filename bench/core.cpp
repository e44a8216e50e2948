// Engine core: frames, tag lookups, template copies, scene loading.
#include <benchmark/benchmark.h>

#include "platform/core/engine.hpp"
#include "platform/data/json.hpp"

namespace chomp {
namespace {

// Times four engine paths on generated content: a whole frame, a tag lookup, a template copy and a
// scene load. Spin is the small per-frame workload, and the scene JSON refers to it by its type
// string, so each benchmark calls registerOnce before it builds anything.
class Spin : public Component {
    CHOMP_COMPONENT(Spin, "Spin")
public:
    float angle = 0;
    static void describe(TypeBuilder<Spin>& t) { t.field("angle", &Spin::angle); }
    void onFrame() override { angle += time().deltaTime; }
};

// The library may call a benchmark function several times while it settles the iteration count, so
// the static flag keeps Spin from being added again.
void registerOnce() {
    static bool done = false;
    if (!done) registry().add<Spin>();
    done = true;
}

Json sceneOf(int n, int tagged) {
    Json objs = Json::array();
    for (int i = 0; i < n; ++i) {
        Json o;
        o["name"] = "o" + std::to_string(i);
        o["tag"] = i < tagged ? "wanted" : "other";
        // Integer maths lays out rows of 100: object 250 lands at x 50, z 2.
        o["position"] = {i % 100, 0, i / 100};
        o["components"] = Json::array({Json{{"type", "Spin"}, {"angle", 1.5}}});
        objs.push_back(o);
    }
    return Json{{"objects", objs}};
}

void BM_Frame10kObjects(benchmark::State& st) {
    registerOnce();
    Engine e(EngineOptions{CHOMP_SOURCE_ASSETS});
    e.log().setEcho(false);
    e.loadSceneJson(sceneOf(10000, 10), "bench.json", "bench");
    // One untimed frame first, so that first-frame work stays out of the figure.
    e.frame(1.0f / 60);
    for (auto _ : st) e.frame(1.0f / 60);
}
BENCHMARK(BM_Frame10kObjects)->Unit(benchmark::kMicrosecond);

void BM_FindByTag10of10k(benchmark::State& st) {
    registerOnce();
    Engine e(EngineOptions{CHOMP_SOURCE_ASSETS});
    e.loadSceneJson(sceneOf(10000, 10), "bench.json", "bench");
    const std::string tag = "wanted";
    for (auto _ : st) {
        auto found = e.findAllWithTag(tag);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_FindByTag10of10k);

void BM_Copy10ObjectTemplate(benchmark::State& st) {
    registerOnce();
    Engine e(EngineOptions{CHOMP_SOURCE_ASSETS});
    GameObject* root = e.createObject("root");
    root->addComponent<Spin>();
    // Nine children plus the root make the ten objects, each with a Spin.
    for (int i = 0; i < 9; ++i) e.createObject("c" + std::to_string(i), root)->addComponent<Spin>();
    root->setActive(false);
    for (auto _ : st) {
        GameObject* c = e.instantiate(root, Vec3(1, 2, 3), identityQuat());
        benchmark::DoNotOptimize(c);
        st.PauseTiming();
        // Each copy is destroyed, and a zero-length frame run, off the clock, so copies don't pile
        // up between passes.
        e.destroy(c);
        e.frame(0);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_Copy10ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_Load2000ObjectScene(benchmark::State& st) {
    registerOnce();
    Engine e(EngineOptions{CHOMP_SOURCE_ASSETS});
    std::string text = sceneOf(2000, 10).dump();
    for (auto _ : st) {
        // Parsing is inside the loop, so the time covers text to live scene; only the dump is left
        // out.
        e.loadSceneJson(Json::parse(text), "bench.json", "bench");
    }
}
BENCHMARK(BM_Load2000ObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace chomp
