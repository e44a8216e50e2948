/*
 * Checks what the UI draws by measuring the vertices of the draw list, not by comparing pictures.
 * Tests build labels or images, call draw() and pass the result to two helpers: glyphs() bounds
 * the textured quads and plainArea() adds up the untextured triangles. Positions are in canvas
 * units with y growing upwards. Tests that need real text use the Drawing fixture and skip when no
 * font loads; the others run straight on UiFixture.
 */
#include <cmath>

#include "platform/ui/utf8.hpp"
#include "ui_fixture.hpp"

namespace chomp::test {
namespace {

// A box grown around vertices. It starts inside out, so the first vertex sets both corners; while
// quads is 0 the corners and the centre mean nothing.
struct Bounds {
    Vec2 lo{1e9f}, hi{-1e9f};
    size_t quads = 0;
    Vec2 centre() const { return (lo + hi) * 0.5f; }
};

// Everything drawn with the glyph atlas (the one textured picture in these tests).
Bounds glyphs(const UiDrawList& dl, size_t from = 0, size_t to = ~size_t(0)) {
    Bounds b;
    // q numbers the textured quads across all batches in draw order. Quads outside [from, to) are
    // left out of the box but still counted, so glyphs(dl, 1, 2) is the second one drawn.
    size_t q = 0;
    for (auto& batch : dl.batches) {
        if (!batch.picture) continue;
        for (size_t i = 0; i + 5 < batch.vertices.size(); i += 6, ++q) {
            if (q < from || q >= to) continue;
            ++b.quads;
            for (size_t k = 0; k < 6; ++k) {
                b.lo = glm::min(b.lo, batch.vertices[i + k].pos);
                b.hi = glm::max(b.hi, batch.vertices[i + k].pos);
            }
        }
    }
    return b;
}

// Sums half the cross product of each untextured triangle's edges. A 200 x 200 square is two
// triangles of 20000, so 40000. fabs makes the winding irrelevant, and overlapping shapes count
// twice.
float plainArea(const UiDrawList& dl) {
    float a = 0;
    for (auto& batch : dl.batches) {
        if (batch.picture) continue;
        for (size_t i = 0; i + 2 < batch.vertices.size(); i += 3) {
            Vec2 p = batch.vertices[i].pos, q = batch.vertices[i + 1].pos,
                 r = batch.vertices[i + 2].pos;
            a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
        }
    }
    return a;
}

// Records a missing font in skip, because GTEST_SKIP returns from the function it stands in and
// has to be used in the test body.
struct Drawing : UiFixture {
    Drawing() {
        root = canvas();
        if (!ui->fontLoaded(engine)) skip = true;
    }
    // Places a label by x, y, width and height from the canvas's lower left corner. Every call
    // adds another object, which goes on being drawn until it is switched off.
    Text* label(const std::string& s, Vec4 rect, TextAlign a = TextAlign::MiddleCenter,
                float size = 48) {
        auto* o = box("label", root, {0, 0}, {0, 0}, {rect.x, rect.y}, {rect.z, rect.w}, {0, 0});
        auto* t = o->addComponent<Text>();
        t->text = s;
        t->alignment = int(a);
        t->fontSize = size;
        return t;
    }
    GameObject* root;
    bool skip = false;
};

// Put this first in a test body; inside a helper it would only leave the helper.
#define NEED_FONT() \
    if (skip) GTEST_SKIP() << "DejaVu Sans is not installed"

TEST_F(Drawing, ALineOfTextIsOneQuadFromTheTextAtlas) {
    NEED_FONT();
    label("Γειά σου κόσμε", {100, 100, 800, 100});
    const UiDrawList& dl = draw();
    EXPECT_EQ(glyphs(dl).quads, 1u);
    const PicturePtr atlas = dl.batches.back().picture;
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(atlas->coverage);
    // Drawn again unchanged, nothing is added to the atlas.
    uint64_t before = atlas->version;
    draw();
    EXPECT_EQ(atlas->version, before);
    // A long line at a large size: still one quad, its coordinates within the atlas.
    std::string all;
    // The upper end is left out: 0x410 to 0x450 adds the 64 letters up to 0x44F.
    auto add = [&](char32_t from, char32_t to) {
        for (char32_t c = from; c < to; ++c) utf8::append(all, c);
    };
    add(0x391, 0x3CF);  // Greek
    add(0x410, 0x450);  // Cyrillic
    for (char c = 'A'; c <= 'z'; ++c) all += c;
    label(all, {0, 0, 1080, 200}, TextAlign::MiddleLeft, 100);
    const UiDrawList& dl2 = draw();
    // The first label is still active, so each of the two lines gives one quad.
    EXPECT_EQ(glyphs(dl2).quads, 2u);
    // New text has to be added to the atlas, which raises its version; the unchanged redraw above
    // did not.
    EXPECT_GT(atlas->version, before);
    for (auto& b : dl2.batches)
        for (auto& v : b.vertices) {
            ASSERT_GE(v.uv.x, 0);
            ASSERT_LE(v.uv.x, 1);
            ASSERT_GE(v.uv.y, 0);
            ASSERT_LE(v.uv.y, 1);
        }
}

TEST_F(Drawing, NineAlignmentsPlaceTheTextInItsRectangle) {
    NEED_FONT();
    const Vec4 r{200, 300, 600, 400};
    const float px = 48;
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(a);
        auto* t = label("Hx", r, TextAlign(a), px);
        Bounds b = glyphs(draw());
        // Switched off so that the next round measures its own label alone.
        t->object()->setActive(false);
        // The alignment number is row * 3 + column, with rows from the top and columns from the
        // left. For a = 5, h is 2 and v is 1: right and middle, so the text should end at x = 200
        // + 600 = 800 and centre on y = 500.
        int h = a % 3, v = a / 3;
        float wantX = h == 0 ? r.x : h == 1 ? r.x + r.z / 2 : r.x + r.z;
        float gotX = h == 0 ? b.lo.x : h == 1 ? b.centre().x : b.hi.x;
        EXPECT_NEAR(gotX, wantX, 6);
        if (v == 0) {
            // Top rows must end within half a font size below the upper edge: above 676 and at
            // most 700.
            EXPECT_LE(b.hi.y, r.y + r.w);
            EXPECT_GT(b.hi.y, r.y + r.w - px * 0.5f);
        }
        if (v == 1) {
            EXPECT_NEAR(b.centre().y, r.y + r.w / 2, px * 0.25f);
        }
        if (v == 2) {
            EXPECT_GE(b.lo.y, r.y);
            EXPECT_LT(b.lo.y, r.y + px * 0.5f);
        }
    }
}

TEST_F(Drawing, LineBreaksOutlinesAndBadBytes) {
    NEED_FONT();
    auto* t = label("A\nB", {0, 0, 1080, 1920});
    // Each line of text is one quad, so quad 0 is "A" and quad 1 is "B".
    Bounds a = glyphs(draw(), 0, 1), b = glyphs(draw(), 1, 2);
    EXPECT_GT(a.lo.y - b.lo.y, 40) << "the second line is lower";
    EXPECT_NEAR(a.centre().x, b.centre().x, 8);

    Bounds plain = glyphs(draw());
    t->outline = 2;
    Bounds outlined = glyphs(draw());
    EXPECT_EQ(outlined.quads, 2u) << "an outlined glyph is still one quad";
    EXPECT_LE(outlined.lo.x, plain.lo.x - 2);
    EXPECT_GE(outlined.hi.y, plain.hi.y + 2);
    t->outline = 0;

    // Each bad byte draws as a replacement character.
    t->text =
        "a\uFFFD\uFFFD"
        "b\uFFFD\uFFFD";
    Bounds replaced = glyphs(draw());
    // 0xFF and 0xC0 never occur in UTF-8, and 0xE2 0x82 begins a three-byte character that is cut
    // short, so four marks are expected. The literals are split because "b" is a hex digit and
    // would be read as part of the escape before it.
    t->text =
        "a\xFF\xC0"
        "b\xE2\x82";
    Bounds bad = glyphs(draw());
    EXPECT_NEAR(bad.hi.x - bad.lo.x, replaced.hi.x - replaced.lo.x, 0.5f);
    // Rules out that both texts lost their marks: "a" and "b" alone, even at a full 48 each, come
    // to 96.
    EXPECT_GT(bad.hi.x - bad.lo.x, 100);
}

TEST_F(UiFixture, WithoutAFontLabelsAreSkippedAfterOneLogLine) {
    ui->setFontCandidates({"/nonexistent/DejaVuSans.ttf", "/nonexistent/other.ttf"});
    auto* root = canvas();
    auto* o = centred("label", root, {0, 0}, {200, 100});
    o->addComponent<Image>();
    o->addComponent<Text>()->text = "hello";
    engine.log().clear();
    draw();
    // A second draw must not log the missing font again.
    const UiDrawList& dl = draw();
    EXPECT_EQ(engine.log().lines().size(), 1u);
    EXPECT_TRUE(logHas("no font found"));
    ASSERT_EQ(dl.batches.size(), 1u) << "the image still draws";
    EXPECT_EQ(dl.batches[0].picture, nullptr);
}

TEST_F(UiFixture, ImageFillsCoverTheirShareOfTheRectangle) {
    auto* root = canvas();
    auto* img = centred("bar", root, {0, 0}, {200, 200})->addComponent<Image>();
    struct Case {
        FillMethod method;
        float amount, area;
    };
    // The full image is 200 x 200 = 40000. An eighth of a turn covers 5000, None ignores the
    // amount, and 1.5 is held to a full bar.
    for (Case c : {Case{FillMethod::None, 0.3f, 40000}, Case{FillMethod::Horizontal, 0.3f, 12000},
                   Case{FillMethod::Vertical, 0.75f, 30000}, Case{FillMethod::Radial, 0.125f, 5000},
                   Case{FillMethod::Radial, 0.5f, 20000}, Case{FillMethod::Radial, 1.0f, 40000},
                   Case{FillMethod::Radial, 0.0f, 0}, Case{FillMethod::Horizontal, 1.5f, 40000}}) {
        img->fillMethod = int(c.method);
        img->fillAmount = c.amount;
        EXPECT_NEAR(plainArea(draw()), c.area, 1) << int(c.method) << " " << c.amount;
    }
    // Horizontal fills grow from the left.
    img->fillMethod = int(FillMethod::Horizontal);
    img->fillAmount = 0.5f;
    const UiDrawList& dl = draw();
    float maxX = 0;
    for (auto& v : dl.batches[0].vertices) maxX = std::max(maxX, v.pos.x);
    // The image starts at 540 - 100 = 440 and half of its width of 200 is 100, so the fill ends at
    // 540.
    EXPECT_NEAR(maxX, 440 + 100, 0.01f);
}

TEST_F(UiFixture, MissingSpriteDrawsPlainAndWarnsOnce) {
    auto* root = canvas();
    auto* img = centred("flag", root, {0, 0}, {64, 64})->addComponent<Image>();
    engine.log().clear();
    // Asking for the same missing sprite three times may log only one line.
    for (int i = 0; i < 3; ++i) img->setSprite("Flags/none");
    const UiDrawList& dl = draw();
    EXPECT_EQ(engine.log().lines().size(), 1u);
    ASSERT_EQ(dl.batches.size(), 1u);
    EXPECT_EQ(dl.batches[0].picture, nullptr);
}

TEST_F(Drawing, SceneLabelsFollowTheCameraAndHideBehindIt) {
    NEED_FONT();
    auto* cam = engine.createObject("cam");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>();
    // From z = -10 the camera sees the label at the origin, while one at z = -20 is behind it.
    cam->setPosition({0, 0, -10});
    auto addLabel = [&](const std::string& s, Vec3 at) {
        auto* o = engine.createObject(s);
        o->setPosition(at);
        auto* t = o->addComponent<Text3D>();
        t->text = s;
        t->outline = 0;
        return t;
    };
    auto* near = addLabel("N", {0, 0, 0});
    frame();
    Bounds b = glyphs(draw());
    EXPECT_NEAR(b.centre().x, 540, 3);
    EXPECT_NEAR(b.centre().y, 960, 25);

    near->offset = Vec3(0, 2, 0);
    EXPECT_GT(glyphs(draw()).centre().y, b.centre().y + 50) << "offset moves it up";

    near->object()->setPosition({0, 0, -20});  // behind the camera
    EXPECT_EQ(glyphs(draw()).quads, 0u);

    near->object()->setPosition({0, 0, 0});
    near->offset = Vec3(0);
    // At z = 30 this label is 40 from the camera against 10 for the near one, yet both must come
    // out equally tall.
    addLabel("F", {6, 0, 30});  // farther and to the right: drawn first, the near one on top
    const UiDrawList& dl = draw();
    EXPECT_EQ(glyphs(dl).quads, 2u);
    Bounds first = glyphs(dl, 0, 1), second = glyphs(dl, 1, 2);
    EXPECT_GT(first.centre().x, 560);
    EXPECT_NEAR(second.centre().x, 540, 3);
    EXPECT_NEAR(first.hi.y - first.lo.y, second.hi.y - second.lo.y, 4) << "constant size on screen";
}

}  // namespace
}  // namespace chomp::test
