// The renderer's frame costs on a game-sized scene: 2,000 mesh objects (buildings, props,
// stickmen of five parts, trees) under a camera looking down on the arena, 200 3D name
// labels over them and a HUD of 30 widgets.
//   PrepareFrame        CPU: gather, cull and group the scene into instanced draws, and
//                       build the UI's draw list (goal: under 2 ms, under 40 draws)
//   PrepareAndSubmit    CPU: the same plus every OpenGL call of the frame (on the software
//                       renderer this includes its vertex shading, which runs on the
//                       calling thread)
//   UiDrawList          CPU: the UI's draw list alone (200 outlined labels and the HUD)
//   UiDrawListFirst     CPU: the same the first time, with fonts loaded, every text shaped
//                       and drawn into the atlas (what a scene's first frame pays)
//   FrameOffscreen/N/L  a whole 540x960 frame on SDL's offscreen driver (Mesa's software
//                       renderer) drawn into the window's surface with N-sample MSAA and L
//                       name labels (200, or 0 for what the labels cost), waited for: frames
//                       per second (LP_NUM_THREADS=0 puts the rasteriser on the timed thread)
//   LabelsOffscreen/K/L the HUD and L labels (200 or 0) alone over the ground, drawn the
//                       same way without MSAA: what the labels cost, their finished colours
//                       kept (K = 1, the default) or composed every frame (K = 0)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/engine.hpp"
#include "platform/render/gl_context.hpp"
#include "platform/render/picture_io.hpp"
#include "platform/render/render.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/ui.hpp"

using namespace chomp;

namespace {

struct Arena {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "chomp-bench-render";
    std::unique_ptr<Engine> engine;
    int meshes = 0;

    explicit Arena(int labels = 200, bool scene = true) {
        static bool registered = false;
        if (!registered) {
            registerRenderComponents(registry());
            registerUiComponents(registry());
        }
        registered = true;
        std::filesystem::create_directories(dir / "resources");
        std::ofstream(dir / "resources" / "touming.material.json")
            << R"({"shader": "transparent", "color": [1, 1, 1, 0.35]})";
        std::ofstream(dir / "resources" / "road.material.json")
            << R"({"color": [0.35, 0.35, 0.38]})";
        std::ofstream(dir / "resources" / "sign.material.json") << R"({"shader": "unlit"})";
        engine = std::make_unique<Engine>(EngineOptions{dir.string()});
        engine->log().setEcho(false);
        Engine& e = *engine;

        GameObject* cam = e.createObject("Camera");
        cam->setTag("MainCamera");
        cam->setLocalPosition({0, 40, -40});
        cam->setLocalEulerAngles({45, 0, 0});
        cam->addComponent<Camera>()->fieldOfView = 60;
        GameObject* sun = e.createObject("Sun");
        sun->setLocalEulerAngles({50, 30, 0});
        sun->addComponent<Light>();

        auto add = [&](const char* mesh, Vec3 pos, Vec3 scale, Color c,
                       GameObject* parent = nullptr, const char* material = nullptr) {
            GameObject* o = e.createObject(mesh, parent);
            o->setLocalPosition(pos);
            o->setLocalScale(scale);
            auto* r = o->addComponent<MeshRenderer>();
            r->mesh = mesh;
            r->color = c;
            if (material) r->material = {material};
            ++meshes;
            return o;
        };
        add("plane", {0, 0, 0}, {120, 1, 120}, {0.45f, 0.7f, 0.35f, 1});
        Random& rnd = e.random();
        rnd.seed(7);
        if (scene) {
            auto colour = [&] {
                return Color{rnd.rangeFloat(0.3f, 1.0f), rnd.rangeFloat(0.3f, 1.0f),
                             rnd.rangeFloat(0.3f, 1.0f), 1};
            };
            // Roads, buildings, props and trees spread over the arena.
            for (int i = 0; i < 40; ++i)
                add("box", {float(i % 8) * 14 - 49, 0.02f, float(i / 8) * 20 - 40}, {12, 0.04f, 3},
                    {1, 1, 1, 1}, nullptr, "road");
            for (int i = 0; i < 300; ++i) {
                float h = rnd.rangeFloat(2.0f, 8.0f);
                add("box", {rnd.rangeFloat(-22.0f, 22.0f), h / 2, rnd.rangeFloat(-20.0f, 40.0f)},
                    {rnd.rangeFloat(2.0f, 5.0f), h, rnd.rangeFloat(2.0f, 5.0f)}, colour());
            }
            for (int i = 0; i < 200; ++i) {
                GameObject* tree =
                    add("cylinder",
                        {rnd.rangeFloat(-22.0f, 22.0f), 0.5f, rnd.rangeFloat(-20.0f, 40.0f)},
                        {0.3f, 1, 0.3f}, {0.5f, 0.35f, 0.2f, 1});
                add("cone", {0, 1.5f, 0}, {6, 2, 6}, {0.2f, 0.6f, 0.25f, 1}, tree);
            }
            for (int i = 0; i < 250; ++i)
                add(i % 2 ? "sphere" : "wedge",
                    {rnd.rangeFloat(-22.0f, 22.0f), 0.5f, rnd.rangeFloat(-20.0f, 40.0f)}, {1, 1, 1},
                    colour());
            // Stickmen: a body with head, arms and legs.
            while (meshes < 1990) {
                GameObject* body = add(
                    "capsule", {rnd.rangeFloat(-22.0f, 22.0f), 1, rnd.rangeFloat(-20.0f, 40.0f)},
                    {1, 1, 1}, colour());
                add("sphere", {0, 0.7f, 0}, {0.4f, 0.4f, 0.4f}, {1, 0.85f, 0.7f, 1}, body);
                add("capsule", {-0.2f, -0.7f, 0}, {0.3f, 0.6f, 0.3f}, {0.2f, 0.2f, 0.3f, 1}, body);
                add("capsule", {0.2f, -0.7f, 0}, {0.3f, 0.6f, 0.3f}, {0.2f, 0.2f, 0.3f, 1}, body);
                add("capsule", {-0.35f, 0, 0}, {0.2f, 0.5f, 0.2f}, {1, 0.85f, 0.7f, 1}, body);
            }
            // A see-through building and a few unlit signs.
            GameObject* glass = add("box", {0, 2, 0}, {4, 4, 4}, {1, 1, 1, 1});
            glass->getComponent<MeshRenderer>()->materialInstance().copyPropertiesFrom(
                *loadMaterial(e, "touming"));
            while (meshes < 2000)
                add("plane", {float(meshes % 10) * 4 - 20, 0.05f, 10}, {2, 1, 2}, {1, 1, 0, 1},
                    nullptr, "sign");
        }
        // 200 floating name labels and a HUD of 30 widgets.
        for (int i = 0; i < labels; ++i) {
            GameObject* o = e.createObject("label" + std::to_string(i));
            o->setLocalPosition(
                {rnd.rangeFloat(-20.0f, 20.0f), 2.5f, rnd.rangeFloat(-18.0f, 38.0f)});
            auto* t = o->addComponent<Text3D>();
            t->text = "Rival " + std::to_string(i) + " Lv." + std::to_string(i % 12);
        }
        GameObject* canvas = e.createObject("Canvas");
        canvas->addComponent<Canvas>();
        canvas->addComponent<RectLayout>();
        for (int i = 0; i < 30; ++i) {
            GameObject* w = e.createObject("w" + std::to_string(i), canvas);
            auto* r = w->addComponent<RectLayout>();
            r->anchorMin = r->anchorMax = {0.5f, 1.0f};
            r->anchoredPosition = {float(i % 5) * 200 - 400, -100.0f - float(i / 5) * 120};
            r->sizeDelta = {180, 100};
            if (i % 3 == 0) {
                w->addComponent<Image>()->color = {0.1f, 0.2f, 0.4f, 0.8f};
            } else if (i % 3 == 1) {
                w->addComponent<Text>()->text = "Score: " + std::to_string(i * 37);
            } else {
                w->addComponent<Image>();
                w->addComponent<Button>();
            }
        }
        ui = std::make_unique<UiSystem>();
        e.frame(1.0f / 60);
    }
    std::unique_ptr<UiSystem> ui;
    ~Arena() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

struct Gpu {
    std::unique_ptr<GlSurface> surface;
    std::unique_ptr<Renderer> renderer;
    explicit Gpu(Log& log, int msaa = 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GlSurfaceOptions o;
        o.hidden = true;
        o.vsync = false;
        o.drawsDirectly = msaa >= 0;
        o.msaa = msaa;
        surface = openGlSurface(o, log);
        if (surface) renderer = Renderer::create(log, surface->gles(), std::max(msaa, 0));
    }
    // Into the window's own surface, as the game's window draws.
    void renderToWindow(Arena& a) {
        renderer->renderToWindow(*a.engine, &a.ui->buildDrawList(*a.engine, {540, 960}), 540, 960,
                                 0, 0, 540, 960);
    }
    // The scene and the UI's draw list, as the window draws them.
    void render(Arena& a) {
        renderer->render(*a.engine, &a.ui->buildDrawList(*a.engine, {540, 960}), 540, 960);
    }
};

void report(benchmark::State& state, const FramePlan& plan, int drawCalls) {
    state.counters["objects"] = plan.objects;
    state.counters["culled"] = plan.culled;
    state.counters["draws"] = drawCalls;
}

void PrepareFrame(benchmark::State& state) {
    Arena arena;
    FramePlanner planner;
    FramePlan plan;
    for (auto _ : state) {
        planner.plan(*arena.engine, 540.0f / 960.0f, plan);
        const UiDrawList& ui = arena.ui->buildDrawList(*arena.engine, {540, 960});
        benchmark::DoNotOptimize(plan.instances.data());
        benchmark::DoNotOptimize(ui.batches.data());
    }
    report(state, plan, int(plan.opaque.size() + plan.transparent.size()));
}
BENCHMARK(PrepareFrame)->Unit(benchmark::kMillisecond);

void UiDrawList(benchmark::State& state) {
    Arena arena;
    size_t vertices = 0;
    for (auto _ : state) {
        const chomp::UiDrawList& ui = arena.ui->buildDrawList(*arena.engine, {540, 960});
        vertices = 0;
        for (auto& b : ui.batches) vertices += b.vertices.size();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(UiDrawList)->Unit(benchmark::kMillisecond);

void UiDrawListFirst(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) {
        state.PauseTiming();
        arena.ui = std::make_unique<UiSystem>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(arena.ui->buildDrawList(*arena.engine, {540, 960}).batches.data());
    }
}
BENCHMARK(UiDrawListFirst)->Unit(benchmark::kMillisecond);

void PrepareAndSubmit(benchmark::State& state) {
    Arena arena;
    Gpu gpu(arena.engine->log());
    if (!gpu.renderer) {
        state.SkipWithError("no offscreen OpenGL");
        return;
    }
    for (auto _ : state) {
        gpu.render(arena);
        // The software renderer finishes the frame outside the timing, so that submission
        // never waits for the frame before.
        state.PauseTiming();
        gpu.renderer->finish();
        state.ResumeTiming();
    }
    FramePlan plan;
    gpu.renderer->planner().plan(*arena.engine, 540.0f / 960.0f, plan);
    report(state, plan, gpu.renderer->stats().drawCalls);
}
BENCHMARK(PrepareAndSubmit)->Unit(benchmark::kMillisecond);

// Frames into the window's surface, each waited for.
void windowFrames(benchmark::State& state, Arena& arena, Gpu& gpu) {
    for (auto _ : state) {
        gpu.renderToWindow(arena);
        gpu.surface->swap();
        gpu.renderer->finish();
    }
    // CHOMP_BENCH_SHOT=file.png keeps the last frame for a look.
    if (const char* shot = std::getenv("CHOMP_BENCH_SHOT")) {
        gpu.render(arena);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        if (gpu.renderer->readPixels(px, w, h)) writePng(shot, w, h, px);
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    FramePlan plan;
    gpu.renderer->planner().plan(*arena.engine, 540.0f / 960.0f, plan);
    report(state, plan, gpu.renderer->stats().drawCalls);
}

void FrameOffscreen(benchmark::State& state) {
    Arena arena(int(state.range(1)));
    Gpu gpu(arena.engine->log(), int(state.range(0)));
    if (!gpu.renderer) {
        state.SkipWithError("no offscreen OpenGL");
        return;
    }
    if (gpu.surface->samples() < state.range(0)) {
        state.SkipWithError("no multisampled window surface");
        return;
    }
    windowFrames(state, arena, gpu);
}
BENCHMARK(FrameOffscreen)
    ->Args({0, 200})
    ->Args({4, 200})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void LabelsOffscreen(benchmark::State& state) {
    Arena arena(int(state.range(1)), false);
    Gpu gpu(arena.engine->log());
    if (!gpu.renderer) {
        state.SkipWithError("no offscreen OpenGL");
        return;
    }
    gpu.renderer->keepText(state.range(0) != 0);
    windowFrames(state, arena, gpu);
    state.counters["kept"] = gpu.renderer->stats().textKept;
}
BENCHMARK(LabelsOffscreen)
    ->Args({1, 200})
    ->Args({0, 200})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
