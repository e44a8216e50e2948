// Nine-slice pictures, the Back key, and text fields that keep within their width.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/render/picture_io.hpp"
#include "platform/ui/nine_slice.hpp"
#include "store/temp_dir.hpp"
#include "ui_fixture.hpp"

namespace chomp::test {
namespace {

namespace fs = std::filesystem;

void expectQuad(const SliceQuad& q, Vec4 rect, Vec4 uv, const std::string& what) {
    expectRect({q.p0.x, q.p0.y, q.p1.x - q.p0.x, q.p1.y - q.p0.y}, rect, what + " rect");
    expectRect({q.uv0.x, q.uv0.y, q.uv1.x, q.uv1.y}, uv, what + " uv");
}

TEST(NineSlice, CornersKeepTheirSizeAtAnySizeAndShrinkOnlyWhenTheyMust) {
    const Vec2 pic(64, 64);
    const Vec4 border(20, 20, 10, 30);  // left, right, top, bottom
    auto q = nineSlice({10, 20, 400, 100}, pic, border, 1);
    ASSERT_EQ(q.size(), 9u);
    // Bottom left, bottom middle, top right; uv runs from the top of the picture.
    expectQuad(q[0], {10, 20, 20, 30}, {0, 34 / 64.0f, 20 / 64.0f, 1}, "bottom left");
    expectQuad(q[1], {30, 20, 360, 30}, {20 / 64.0f, 34 / 64.0f, 44 / 64.0f, 1}, "bottom");
    expectQuad(q[8], {390, 110, 20, 10}, {44 / 64.0f, 0, 1, 10 / 64.0f}, "top right");
    // Twice the scale: corners twice as large, the same picture parts.
    q = nineSlice({0, 0, 400, 100}, pic, border, 2);
    expectQuad(q[0], {0, 0, 40, 60}, {0, 34 / 64.0f, 20 / 64.0f, 1}, "scaled corner");
    // Narrower than both borders: they share the width, and the middle column goes.
    q = nineSlice({0, 0, 30, 100}, pic, border, 1);
    ASSERT_EQ(q.size(), 6u);
    expectQuad(q[0], {0, 0, 15, 30}, {0, 34 / 64.0f, 20 / 64.0f, 1}, "squeezed corner");
    EXPECT_TRUE(nineSlice({0, 0, 0, 100}, pic, border, 1).empty());
}

struct Sliced : UiFixture {
    TempDir temp{"chomp-slice"};
    fs::path assets = temp.path;
    Sliced() {
        fs::create_directories(assets / "resources" / "ui");
        std::vector<uint8_t> px(64 * 64 * 4, 255);
        for (const char* name : {"good", "bad", "huge"})
            writePng((assets / "resources" / "ui" / (std::string(name) + ".png")).string(), 64, 64,
                     px);
        write("good", R"({"border": [20, 20, 20, 20]})");
        write("bad", R"({"border": [20, 20, 20]})");
        write("huge", R"({"border": [40, 40, 0, 0]})");
    }
    void write(const std::string& name, const std::string& json) {
        std::ofstream(assets / "resources" / "ui" / (name + ".slice.json")) << json;
    }
};

TEST_F(Sliced, APictureWithABorderDrawsInNineAndABadBorderFileStretchesWithAWarning) {
    Log log;
    log.setEcho(false);
    Picture p;
    p.width = p.height = 64;
    EXPECT_EQ(loadSliceBorder(assets.string(), "ui/good", p, log), Vec4(20));
    EXPECT_EQ(loadSliceBorder(assets.string(), "ui/good.png", p, log), Vec4(20));
    EXPECT_EQ(loadSliceBorder(assets.string(), "ui/none", p, log), Vec4(0));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(loadSliceBorder(assets.string(), "ui/bad", p, log), Vec4(0));
    EXPECT_EQ(loadSliceBorder(assets.string(), "ui/huge", p, log), Vec4(0));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].text.find("bad.slice.json: expected {\"border\""), std::string::npos);
    EXPECT_NE(log.lines()[1].text.find("the border is larger than the picture"), std::string::npos);

    // Drawn: a 600 x 100 panel at half scale has corners of 10 screen pixels.
    Engine e(EngineOptions{assets.string()});
    e.log().setEcho(false);
    auto* in = e.addSystem(std::make_unique<InputSystem>());
    auto* ui = e.addSystem(std::make_unique<UiSystem>());
    in->setScreenSize({540, 960});
    auto* c = e.createObject("Canvas");
    c->addComponent<Canvas>();
    auto* o = e.createObject("Panel", c);
    o->addComponent<RectLayout>()->sizeDelta = {600, 100};
    auto* img = o->addComponent<Image>();
    img->sprite.path = "ui/good";
    const UiDrawList& dl = ui->buildDrawList(e, {540, 960});
    ASSERT_EQ(dl.batches.size(), 1u);
    EXPECT_EQ(dl.batches[0].vertices.size(), 9u * 6);
    float left = 1e9f;
    std::set<float> xs;
    for (auto& v : dl.batches[0].vertices) xs.insert(v.pos.x);
    for (float x : xs) left = std::min(left, x);
    EXPECT_EQ(xs, (std::set<float>{left, left + 10, left + 290, left + 300}));
    img->sliceScale = 3;  // 60 pixels a side on a rectangle 50 high: squeezed to 25
    const UiDrawList& again = ui->buildDrawList(e, {540, 960});
    std::set<float> ys;
    for (auto& v : again.batches[0].vertices) ys.insert(v.pos.y);
    EXPECT_EQ(ys.size(), 3u);
}

TEST_F(UiFixture, BackOnAFocusedFieldOnlyDropsTheFocus) {
    auto* root = canvas();
    auto* f = centred("Field", root, {0, 0}, {600, 100});
    f->addComponent<Image>();
    auto* field = f->addComponent<InputField>();
    for (Key k : {Key::Escape, Key::Back}) {
        SCOPED_TRACE(int(k));
        tap({540, 960});
        ASSERT_TRUE(field->focused());
        EXPECT_TRUE(input->textInputActive);
        input->keyDown(k);
        frame();
        input->keyUp(k);
        EXPECT_FALSE(field->focused());  // closes the keyboard
        EXPECT_FALSE(input->textInputActive);
        EXPECT_FALSE(input->backPressed());  // and nothing else sees this press
    }
    input->keyDown(Key::Back);
    frame();
    EXPECT_TRUE(input->backPressed());  // with no field focused, Back is there to take
}

TEST_F(UiFixture, AFieldKeepsEveryCharacterTypedScrollsWhileEditedAndReportsTheEnd) {
    auto* root = canvas();
    auto* f = centred("Field", root, {0, 0}, {600, 100});
    f->addComponent<Image>();
    auto* field = f->addComponent<InputField>();
    auto* label = centred("Text", f, {0, 0}, {580, 90})->addComponent<Text>();
    label->fontSize = 80;
    label->shrinkToFit = true;
    label->alignment = int(TextAlign::MiddleLeft);
    field->textComponent = label;
    field->characterLimit = 16;
    field->maxWidth = 300;  // an older scene's width no longer cuts what is typed
    auto* clicker = engine.createObject("Clicker")->addComponent<Clicker>();
    ActionBinding end;
    end.target = clicker->object();
    end.component = "Clicker";
    end.action = "hit";
    field->onEndEdit.push_back(end);
    if (!ui->fontLoaded(engine)) GTEST_SKIP() << "DejaVu Sans is not installed";
    tap({540, 960});
    input->clipboard = std::string(5000, 'W') + "tail";
    input->keyDown(Key::Paste);
    frame();
    input->keyUp(Key::Paste);
    EXPECT_EQ(field->text, std::string(16, 'W'));
    // Too wide even at the smallest readable size: while edited it scrolls, clipped to its
    // label, the caret (a plain quad) inside.
    const Vec4 rect{250, 915, 580, 90};
    bool text = false, caret = false;
    for (auto& b : draw().batches) {
        if (b.picture) {
            text = true;
            EXPECT_EQ(b.clip, rect);
        } else if (b.clip == rect) {
            for (auto& v : b.vertices) {
                EXPECT_GE(v.pos.x, rect.x - 0.5f);
                EXPECT_LE(v.pos.x, rect.x + rect.z + 0.5f);
            }
            caret = true;
        }
    }
    EXPECT_TRUE(text);
    EXPECT_TRUE(caret || std::fmod(engine.time().unscaledTime, 1.0) >= 0.5);
    EXPECT_EQ(clicker->clicks, 0);
    tap({100, 100});  // editing ends: the handler hears of it once
    EXPECT_EQ(clicker->clicks, 1);
    tap({100, 100});
    EXPECT_EQ(clicker->clicks, 1);
    tap({540, 960});
    input->keyDown(Key::Enter);
    frame();
    input->keyUp(Key::Enter);
    EXPECT_EQ(clicker->clicks, 2);
    // Not edited, it is cut with an ellipsis rather than drawn to nothing.
    for (auto& b : draw().batches) {
        if (!b.picture) continue;
        for (auto& v : b.vertices) EXPECT_LE(v.pos.x, rect.x + rect.z + 1);
    }
}

TEST_F(UiFixture, LabelsThatMustFitDrawALongNameSmallerWithinTheirWidth) {
    if (!ui->fontLoaded(engine)) GTEST_SKIP() << "DejaVu Sans is not installed";
    auto* root = canvas();
    auto* t =
        box("Name", root, {0, 0}, {0, 0}, {100, 100}, {200, 56}, {0, 0})->addComponent<Text>();
    t->text = "Wolfgang Amadeus Mozart the Magnificent";
    t->fontSize = 32;
    t->alignment = int(TextAlign::MiddleLeft);
    auto extent = [&] {
        Vec2 lo(1e9f), hi(-1e9f);
        for (auto& b : draw().batches)
            for (auto& v : b.vertices) {
                lo = glm::min(lo, v.pos);
                hi = glm::max(hi, v.pos);
            }
        return Vec4(lo, hi);
    };
    EXPECT_GT(extent().z, 100 + 200 + 50);  // plain text runs past its rectangle
    t->shrinkToFit = true;
    Vec4 e = extent();
    EXPECT_GE(e.x, 99);
    EXPECT_LE(e.z, 301);
    EXPECT_GT(e.z, 280);  // as large as fits
    t->text = "Ann";      // short text keeps its size
    float plain = ui->measureLine(engine, "Ann", 32, false);
    e = extent();
    EXPECT_NEAR(e.z - e.x, plain, 4);
}

}  // namespace
}  // namespace chomp::test
