/*
 * Gives each render test its own engine over a temporary assets folder and short helpers to fill
 * both. A test writes files or loads a scene from JSON text, builds objects, then calls frames to
 * let the engine run. Component types are registered once per process, since the registry outlives
 * the single test.
 */
#pragma once
// An engine over a throw-away assets folder, so that each test writes the material and
// picture files it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/data/json.hpp"
#include "platform/render/picture_io.hpp"
#include "platform/render/render.hpp"

namespace chomp::test {

// The flag lets every fixture call this from its constructor while the registration itself runs
// only once.
inline void registerOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    registerRenderComponents(registry());
}

struct TempAssets {
    std::filesystem::path dir;
    TempAssets() {
        std::random_device rd;
        // The random number keeps test processes that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("chomp-render-" + std::to_string(rd()));
        std::filesystem::create_directories(dir / "resources");
        std::filesystem::create_directories(dir / "scenes");
    }
    ~TempAssets() {
        std::error_code ec;
        // The overload with an error code does not throw when a file cannot be removed, which
        // matters because this runs in a destructor.
        std::filesystem::remove_all(dir, ec);
    }
    void write(const std::string& rel, const std::string& text) const {
        auto p = dir / rel;
        std::filesystem::create_directories(p.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when the call returns. Binary mode keeps line ends as given.
        std::ofstream(p, std::ios::binary) << text;
    }
    // A w x h picture of one colour at resources/NAME.png.
    void picture(const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b) const {
        // Four bytes for each pixel, so a 2 x 2 picture takes 16. Widening before multiplying
        // keeps large sizes from overflowing int.
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
            px[i + 3] = 255;
        }
        auto p = dir / "resources" / (name + ".png");
        std::filesystem::create_directories(p.parent_path());
        writePng(p.string(), w, h, px);
    }
};

struct RenderFixture : ::testing::Test {
    // Must stay above the engine: members are built in order and destroyed in reverse, so the
    // folder exists before the engine gets its path and is removed only after the engine is gone.
    TempAssets assets;
    Engine engine{EngineOptions{assets.dir.string()}};
    RenderFixture() {
        registerOnce();
        engine.log().setEcho(false);
    }
    void load(const std::string& json) {
        engine.loadSceneJson(Json::parse(json), "test.json", "test");
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    // The position is local, so with a parent it counts from that parent.
    GameObject* object(const std::string& name, Vec3 pos = Vec3(0), GameObject* parent = nullptr) {
        GameObject* o = engine.createObject(name, parent);
        o->setLocalPosition(pos);
        return o;
    }
    MeshRenderer* mesh(const std::string& name, const std::string& kind, Vec3 pos,
                       GameObject* parent = nullptr) {
        auto* mr = object(name, pos, parent)->addComponent<MeshRenderer>();
        mr->mesh = kind;
        return mr;
    }
    // The default tag makes this the main camera; tests that need an ordinary one pass another
    // tag.
    Camera* camera(Vec3 pos, Vec3 euler = Vec3(0), const std::string& tag = "MainCamera") {
        GameObject* o = object("Camera", pos);
        o->setTag(tag);
        o->setLocalEulerAngles(euler);
        return o->addComponent<Camera>();
    }
};

}  // namespace chomp::test
