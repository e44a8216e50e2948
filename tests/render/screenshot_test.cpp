// Frames drawn for real on SDL's offscreen driver (Mesa's software OpenGL through EGL),
// read back and checked pixel by pixel.
#include <cstdlib>

#include "fixture.hpp"
#include "platform/render/gl_context.hpp"
#include "platform/render/renderer.hpp"

namespace chomp::test {
namespace {

struct Rgb {
    int r, g, b;
};

struct Frames : RenderFixture {
    static constexpr int W = 180, H = 320;
    std::unique_ptr<GlSurface> surface;
    std::unique_ptr<Renderer> renderer;
    std::vector<uint8_t> px;

    void start(bool gles = false, int msaa = 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GlSurfaceOptions o;
        o.width = W;
        o.height = H;
        o.hidden = true;
        o.gles = gles;
        surface = openGlSurface(o, engine.log());
        ASSERT_NE(surface, nullptr) << engine.log().lines().back().text;
        renderer = Renderer::create(engine.log(), surface->gles(), msaa);
        ASSERT_NE(renderer, nullptr) << engine.log().lines().back().text;
    }
    ~Frames() override {
        renderer.reset();
        surface.reset();
    }
    void shoot(const UiDrawList* ui = nullptr) {
        renderer->render(engine, ui, W, H);
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(px, w, h));
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
        // CHOMP_TEST_SHOTS=folder keeps every frame for a look.
        if (const char* dir = std::getenv("CHOMP_TEST_SHOTS")) {
            auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            writePng(std::string(dir) + "/" + info->name() + "-" + std::to_string(shots++) + ".png",
                     W, H, px);
        }
    }
    int shots = 0;
    // x, y from the top left, as in the picture.
    Rgb at(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    void scene() {
        Camera* c = camera({0, 0, -10});
        c->background = {0.2f, 0.4f, 0.8f, 1};
        c->fogStart = 500;
        c->fogEnd = 1000;
        GameObject* sun = object("Sun");
        sun->setLocalEulerAngles({30, 20, 0});  // from above, behind the camera's left
        sun->addComponent<Light>();
        mesh("red", "box", {0, 0, 0})->color = {1, 0, 0, 1};
        mesh("green", "sphere", {2, 0, 0})->color = {0, 1, 0, 1};
    }
};

bool reddish(Rgb c) {
    return c.r > 150 && c.g < 60 && c.b < 60;
}
bool greenish(Rgb c) {
    return c.g > 150 && c.r < 80 && c.b < 80;
}
bool near(Rgb c, Rgb want, int tol = 3) {
    return std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol &&
           std::abs(c.b - want.b) <= tol;
}

TEST_F(Frames, ASceneShowsItsObjectsWhereTheCameraSeesThemOnTheBackground) {
    start();
    scene();
    shoot();
    EXPECT_TRUE(reddish(at(W / 2, H / 2))) << at(W / 2, H / 2).r << "," << at(W / 2, H / 2).g;
    EXPECT_TRUE(near(at(5, 5), {51, 102, 204})) << "background in the corner";
    // The sphere at +x is on the right of the screen, not on the left.
    int right = 0, left = 0;
    for (int x = 0; x < W; ++x) {
        if (greenish(at(x, H / 2))) (x > W / 2 ? right : left)++;
    }
    EXPECT_GT(right, 5);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(renderer->stats().drawCalls, 2);
    EXPECT_EQ(renderer->stats().objects, 2);
}

TEST_F(Frames, SeeThroughMaterialsShowWhatIsBehindAndLitShadingFollowsTheSun) {
    start();
    scene();
    assets.write("resources/touming.material.json",
                 R"({"shader": "transparent", "color": [1, 1, 1, 0.35]})");
    // A see-through white wall in front of the red box.
    MeshRenderer* wall = mesh("wall", "box", {0, 0, -3});
    wall->gameObject().setLocalScale({1, 1, 0.1f});
    wall->materialInstance().copyPropertiesFrom(*loadMaterial(engine, "touming"));
    shoot();
    Rgb c = at(W / 2, H / 2);
    EXPECT_GT(c.r, 150) << "red still shows through";
    EXPECT_GT(c.g, 50) << "tinted by the white wall";
    EXPECT_LT(c.g, 200);
    // Opaque again: the wall hides the box.
    wall->materialInstance().shader = int(ShaderKind::LitOpaque);
    wall->materialInstance().color.a = 1;
    shoot();
    c = at(W / 2, H / 2);
    EXPECT_GT(c.g, 200);
    EXPECT_GT(c.r, 200);
}

TEST_F(Frames, ObjectsDrawInFrontToBackOrderByDepthAndBackFacesAreCulled) {
    start();
    scene();
    // A blue box behind the red one is hidden by it; the camera inside a big box still sees
    // out, since the big box's inner faces are back faces.
    mesh("blue", "box", {0, 0, 3})->color = {0, 0, 1, 1};
    mesh("hull", "box", {0, 0, -10})->gameObject().setLocalScale({4, 4, 4});
    shoot();
    EXPECT_TRUE(reddish(at(W / 2, H / 2)));
    EXPECT_TRUE(near(at(5, 5), {51, 102, 204}));
}

TEST_F(Frames, TheInterfaceDrawsOnTopWithPicturesClipsAndUpdates) {
    start();
    scene();
    auto pic = std::make_shared<Picture>();
    pic->width = pic->height = 2;
    pic->rgba.assign(16, 0);
    for (int i = 0; i < 4; ++i) pic->rgba[size_t(i) * 4 + 1] = pic->rgba[size_t(i) * 4 + 3] = 255;
    UiDrawList ui;
    auto quad = [](UiBatch& b, float x0, float y0, float x1, float y1, Vec4 col) {
        UiVertex v[4] = {{{x0, y0}, {0, 1}, col},
                         {{x1, y0}, {1, 1}, col},
                         {{x1, y1}, {1, 0}, col},
                         {{x0, y1}, {0, 0}, col}};
        for (int i : {0, 1, 2, 0, 2, 3}) b.vertices.push_back(v[i]);
    };
    UiBatch plain;  // a white bar along the bottom, origin at the bottom left
    quad(plain, 0, 0, W, 20, {1, 1, 1, 1});
    UiBatch clipped;  // a half-clear black square, clipped to its left half
    quad(clipped, 20, 200, 60, 240, {0, 0, 0, 0.5f});
    clipped.clip = {20, 200, 20, 40};
    UiBatch pictured;
    pictured.picture = pic;
    quad(pictured, 100, 200, 140, 240, {1, 1, 1, 1});
    ui.batches = {plain, clipped, pictured};
    shoot(&ui);
    EXPECT_TRUE(near(at(W / 2, H - 5), {255, 255, 255})) << "bottom bar";
    EXPECT_TRUE(near(at(30, H - 220), {25, 51, 102})) << "half-dark over the background";
    EXPECT_TRUE(near(at(50, H - 220), {51, 102, 204})) << "clipped away";
    EXPECT_TRUE(near(at(120, H - 220), {0, 255, 0}));
    EXPECT_EQ(renderer->stats().drawCalls, 2 + 3);
    // New pixels and a new version: uploaded again.
    for (int i = 0; i < 4; ++i) {
        pic->rgba[size_t(i) * 4] = 255;
        pic->rgba[size_t(i) * 4 + 1] = 0;
    }
    pic->version++;
    shoot(&ui);
    EXPECT_TRUE(near(at(120, H - 220), {255, 0, 0}));
}

TEST_F(Frames, TexturesComeFromPicturesByResourcePath) {
    start();
    Camera* c = camera({0, 0, -10});
    c->background = {0, 0, 0, 1};
    assets.picture("tex/sign", 8, 8, 250, 200, 10);
    assets.write("resources/sign.material.json",
                 R"({"shader": "unlit", "mainTexture": "tex/sign"})");
    assets.write("resources/missing.material.json",
                 R"({"shader": "unlit", "mainTexture": "tex/nope"})");
    mesh("sign", "box", {0, 0, 0})->material = {"sign"};
    mesh("plain", "box", {2, 0, 0})->material = {"missing"};
    shoot();
    EXPECT_TRUE(near(at(W / 2, H / 2), {250, 200, 10}));
    int white = 0;
    for (int x = W / 2 + 20; x < W; ++x) white += near(at(x, H / 2), {255, 255, 255});
    EXPECT_GT(white, 5) << "a missing texture draws white";
    EXPECT_TRUE(engine.log().contains("texture \"tex/nope\" not found; drawing without it"));
}

TEST_F(Frames, MaterialsTileTheirTextures) {
    start();
    camera({0, 0, -2.5f})->background = {0, 0, 1, 1};
    // Two pixels: black on the left, white on the right; repeated twice across the plane.
    std::vector<uint8_t> stripes = {0, 0, 0, 255, 255, 255, 255, 255};
    writePng((assets.dir / "resources" / "stripes.png").string(), 2, 1, stripes);
    assets.write("resources/tiled.material.json",
                 R"({"shader": "unlit", "mainTexture": "stripes", "floats": {"tilingX": 2}})");
    MeshRenderer* r = mesh("wall", "plane", {0, 0, 0});
    r->material = {"tiled"};
    r->gameObject().setLocalEulerAngles({-90, 0, 0});  // its face toward the camera
    shoot();
    // Find the plane's extent on the middle row, then read the four stripes.
    int left = W, right = -1;
    for (int x = 0; x < W; ++x)
        if (!near(at(x, H / 2), {0, 0, 255}, 40))
            left = std::min(left, x), right = std::max(right, x);
    ASSERT_GT(right - left, 60);
    auto stripe = [&](float u) { return at(left + int(u * float(right - left)), H / 2); };
    EXPECT_LT(stripe(0.125f).r, 40);
    EXPECT_GT(stripe(0.375f).r, 215);
    EXPECT_LT(stripe(0.625f).r, 40);
    EXPECT_GT(stripe(0.875f).r, 215);
}

TEST_F(Frames, ShadersAlsoBuildAsOpenGlEs3WithMultisampling) {
    start(/*gles=*/true, /*msaa=*/4);
    EXPECT_TRUE(surface->gles());
    scene();
    shoot();
    EXPECT_TRUE(reddish(at(W / 2, H / 2)));
    EXPECT_TRUE(near(at(5, 5), {51, 102, 204}));
}

// The window's default smoothing hangs on this: 4x for a GPU, off where the CPU draws.
TEST_F(Frames, SoftwareRenderersAreToldFromGraphicsCards) {
    start();
    EXPECT_FALSE(surface->device().empty()) << "the surface names what draws";
    for (const char* cpu : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
                            "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), "
                            "SwiftShader driver)",
                            "Mesa X11 Software Rasterizer", "Microsoft Basic Render Driver"})
        EXPECT_TRUE(softwareRenderer(cpu)) << cpu;
    for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce RTX 3060",
                            "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", "Apple M1",
                            "Adreno (TM) 640", "Mali-G78", ""})
        EXPECT_FALSE(softwareRenderer(gpu)) << gpu;
}

TEST_F(Frames, PngFilesRoundTrip) {
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 128};
    std::string file = (assets.dir / "x.png").string();
    ASSERT_TRUE(writePng(file, 2, 2, rgba));
    PicturePtr p = decodePng(file);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 2);
    EXPECT_EQ(p->rgba, rgba);
    EXPECT_FALSE(writePng(file, 3, 3, rgba)) << "too few pixels";
    assets.write("resources/broken.png", "not a png");
    EXPECT_EQ(loadPicture(assets.dir.string(), "broken"), nullptr);
    EXPECT_EQ(loadPicture(assets.dir.string(), "../x"), nullptr);
    EXPECT_EQ(loadPicture(assets.dir.string(), "absent"), nullptr);
}

// A picture's size is read from its header and refused before a pixel is decoded: a
// 16000 x 16000 picture would take 1 GB.
TEST_F(Frames, APictureLargerThanTheLimitIsRefusedBeforeDecoding) {
    auto header = [](uint32_t w, uint32_t h) {
        std::string png = "\x89PNG\r\n\x1a\n";
        auto be = [&](uint32_t v) {
            for (int s = 24; s >= 0; s -= 8) png += char((v >> s) & 0xff);
        };
        be(13);
        png += "IHDR";
        be(w);
        be(h);
        png += std::string("\x08\x06\x00\x00\x00", 5);
        be(0);  // the checksum, which the size check does not need
        return png;
    };
    std::string why;
    EXPECT_EQ(decodePngBytes(header(16000, 16000), &why), nullptr);
    EXPECT_NE(why.find("16000 x 16000 pixels, past the limit of 4096 x 4096"), std::string::npos)
        << why;
    EXPECT_EQ(decodePngBytes(header(4097, 1), &why), nullptr);
    EXPECT_NE(why.find("past the limit"), std::string::npos) << why;
    // A chunk that claims more than the file holds (stb_image would set aside 2 GB first).
    std::string claims = header(64, 64) + std::string("\x40\x00\x00\x00IDATxxxx", 12);
    EXPECT_EQ(decodePngBytes(claims, &why), nullptr);
    EXPECT_NE(why.find("a chunk longer than the file"), std::string::npos) << why;
    assets.write("resources/huge.png", header(16000, 16000));
    EXPECT_EQ(loadPicture(assets.dir.string(), "huge", &why), nullptr);
    EXPECT_NE(why.find("past the limit"), std::string::npos) << why;
}

}  // namespace
}  // namespace chomp::test
