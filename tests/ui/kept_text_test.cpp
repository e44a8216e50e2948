// Text drawn from its kept finished colours gives the very pixels it gives composed every
// frame, on SDL's offscreen driver (Mesa's software OpenGL), desktop and OpenGL ES.
#include <cstdlib>
#include <utility>

#include "platform/render/gl_context.hpp"
#include "platform/render/picture_io.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/font.hpp"
#include "ui_fixture.hpp"

namespace chomp::test {
namespace {

constexpr int W = 360, H = 640;

struct KeptFrames : UiFixture, ::testing::WithParamInterface<std::tuple<bool, int>> {
    std::unique_ptr<GlSurface> surface;
    std::unique_ptr<Renderer> renderer;

    void SetUp() override {
        if (!ui->fontLoaded(engine)) GTEST_SKIP() << "DejaVu Sans is not installed";
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GlSurfaceOptions o;
        o.width = W;
        o.height = H;
        o.hidden = true;
        o.gles = std::get<0>(GetParam());
        surface = openGlSurface(o, engine.log());
        ASSERT_NE(surface, nullptr);
        renderer = Renderer::create(engine.log(), surface->gles(), std::get<1>(GetParam()));
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->keepsText()) << "float textures can be drawn into here";
        screen({float(W), float(H)});
    }
    void TearDown() override {
        renderer.reset();
        surface.reset();
    }
    std::vector<uint8_t> shoot(const UiDrawList& list, bool keep) {
        renderer->keepText(keep);
        renderer->render(engine, &list, W, H);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->readPixels(px, w, h));
        return px;
    }
    // Draws the frame's list kept and composed: the same bytes; how many quads were kept.
    int compare(const UiDrawList& list, const std::string& what) {
        std::vector<uint8_t> kept = shoot(list, true);
        int n = renderer->stats().textKept;
        std::vector<uint8_t> composed = shoot(list, false);
        EXPECT_EQ(renderer->stats().textKept, 0);
        size_t differ = 0;
        for (size_t i = 0; i < kept.size(); ++i) differ += kept[i] != composed[i];
        EXPECT_EQ(differ, 0u) << what;
        if (const char* dir = std::getenv("CHOMP_TEST_SHOTS"); dir && differ) {
            writePng(std::string(dir) + "/kept-" + what + ".png", W, H, kept);
            writePng(std::string(dir) + "/composed-" + what + ".png", W, H, composed);
        }
        return n;
    }
    Text* text(GameObject* root, const std::string& s, Vec2 at, float size, Color col,
               float outline, Color outlineColor) {
        auto* o = box("t", root, {0, 0}, {0, 0}, at, {900, 120}, {0, 0});
        auto* t = o->addComponent<Text>();
        t->text = s;
        t->fontSize = size;
        t->color = col;
        t->outline = outline;
        t->outlineColor = outlineColor;
        return t;
    }
};

TEST_P(KeptFrames, TextLooksTheSameKeptOrComposedAsItChangesAndOverlaps) {
    // A scene to draw over, with labels in it, and interface text of every kind: sizes drawn
    // one texel a pixel (kept) and in between (composed), see-through outlines, a fading
    // line (never kept), lines over one another.
    auto* cam = engine.createObject("Camera");
    cam->setTag("MainCamera");
    cam->setLocalPosition({0, 0, -10});
    cam->addComponent<Camera>()->background = {0.3f, 0.5f, 0.2f, 1};
    auto* mesh = engine.createObject("box")->addComponent<MeshRenderer>();
    mesh->mesh = "box";
    mesh->color = {0.9f, 0.3f, 0.4f, 1};
    Text3D* names[3];
    for (int i = 0; i < 3; ++i) {
        auto* o = engine.createObject("label");
        o->setLocalPosition({float(i) * 0.15f - 1, 0.5f, 0});
        names[i] = o->addComponent<Text3D>();
        names[i]->text = "Rival " + std::to_string(i);
    }
    names[2]->color = {1, 0.85f, 0.25f, 1};
    GameObject* root = canvas();
    text(root, "Score: 120", {40, 1700}, 72, {1, 1, 1, 1}, 4, {0, 0, 0, 1});
    text(root, "Score: 120", {46, 1690}, 72, {0.5f, 0.8f, 1, 1}, 6, {0.1f, 0, 0.3f, 0.5f});
    text(root, "in between", {40, 1400}, 71, {1, 1, 1, 1}, 3, {0, 0, 0, 1});
    text(root, "plain", {40, 1200}, 60, {1, 1, 0, 1}, 0, {0, 0, 0, 1});
    Text* fading = text(root, "+5", {500, 1000}, 90, {1, 1, 1, 1}, 5, {0, 0, 0, 0.8f});

    int kept = 0;
    for (int f = 0; f < 4; ++f) {
        fading->color.a = 1 - 0.2f * float(f);
        names[1]->object()->setLocalPosition({-0.85f, 0.5f + 0.1f * float(f), 0});
        if (f == 2) names[0]->text = "Rival 0 Lv.2";
        frame();
        kept = compare(draw(), "frame" + std::to_string(f));
        if (f == 0) {
            EXPECT_EQ(kept, 0) << "nothing is kept from a line's first frame";
        }
    }
    // Kept: the three names (the new text too, from its second frame), two scores and the
    // plain line; composed: the size in between and the fading line.
    EXPECT_EQ(kept, 6);
}

TEST_P(KeptFrames, AtlasTexelsDrawnOverAreNotTakenForTheLineKeptFromThem) {
    FontSet fonts;
    ASSERT_TRUE(fonts.load(FontSet::defaultCandidates(CHOMP_TEST_DATA)));
    const FontSet::Quad q = fonts.layout("Chomp", true, 24, 2).lines[0].quads[0];
    UiDrawList list;
    UiBatch& b = list.add(q.picture, Vec4(0));
    const Vec2 p0 = Vec2(100, 300) + q.p0, p1 = Vec2(100, 300) + q.p1;
    const Vec4 white(1), black(0, 0, 0, 1);
    UiVertex bl{p0, {q.uv0.x, q.uv1.y}, white, black}, br{{p1.x, p0.y}, q.uv1, white, black},
        tr{p1, {q.uv1.x, q.uv0.y}, white, black}, tl{{p0.x, p1.y}, q.uv0, white, black};
    b.vertices = {bl, br, tr, bl, tr, tl};
    compare(list, "first");
    EXPECT_EQ(compare(list, "kept"), 1);
    // The atlas drawn over where the line was (as when it starts over): the glyph and its
    // outline swap places.
    Picture& page = *q.picture;
    const int x0 = int(q.uv0.x * float(page.width)), y0 = int(q.uv0.y * float(page.height));
    const int x1 = int(q.uv1.x * float(page.width)), y1 = int(q.uv1.y * float(page.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* t = &page.rgba[(size_t(y) * size_t(page.width) + size_t(x)) * 4];
            std::swap(t[0], t[1]);
        }
    ++page.version;
    ++page.rewrites;
    compare(list, "drawn over");
    EXPECT_EQ(compare(list, "drawn over, kept"), 1);
    // The font atlas says so whenever it starts over.
    const uint64_t before = page.rewrites;
    ASSERT_TRUE(fonts.load(FontSet::defaultCandidates(CHOMP_TEST_DATA)));
    EXPECT_GT(page.rewrites, before);
}

INSTANTIATE_TEST_SUITE_P(Contexts, KeptFrames,
                         ::testing::Values(std::tuple{false, 0}, std::tuple{true, 4}),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Gles" : "Desktop") +
                                    (std::get<1>(info.param) ? "Msaa" : "");
                         });

}  // namespace
}  // namespace chomp::test
