/*
 * Checks where widgets land on the screen and in what order they are drawn. The layout tests build
 * a small tree of rectangles, step one frame and compare screenRect() with fixed numbers, given as
 * x, y, width and height from the bottom left. The drawing tests give each image its own colour
 * and read the vertex colours back from the draw list, so the order shows.
 */
#include "ui_fixture.hpp"

namespace chomp::test {
namespace {

// One screen size and the rectangles expected on it, in screen pixels, for the four widgets the
// test builds.
struct LayoutCase {
    const char* name;
    Vec2 screen;
    Vec4 corner, bar, centre, inner;
};

// Test names and failure messages show the case by name and screen size.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name << " " << c.screen.x << "x" << c.screen.y;
}

class Layout : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

// Anchors keep widgets at their corners and edges whatever the screen's size and shape.
TEST_P(Layout, AnchorsFollowTheScreen) {
    const LayoutCase& c = GetParam();
    screen(c.screen);
    auto* root = canvas();
    // Pivot and anchor are both the top right corner, so the offset moves that corner: on the
    // reference screen it lands at (1060, 1890), and the box starts at (860, 1790).
    auto* corner = box("corner", root, {1, 1}, {1, 1}, {-20, -30}, {200, 100}, {1, 1});
    // The anchors span the full width, so the size is added to it: 1080 - 40 = 1040 wide, leaving
    // 20 at each side.
    auto* bar = box("bar", root, {0, 0}, {1, 0}, {0, 50}, {-40, 120}, {0.5f, 0});
    auto* centre = centred("centre", root, {100, -200}, {300, 300});
    // Stretched over the corner box and 20 smaller both ways, so 180 x 80 with a margin of 10 all
    // round. It shows that anchors refer to the parent, not the screen.
    auto* inner = box("inner", corner, {0, 0}, {1, 1}, {0, 0}, {-20, -20});
    frame();
    expectRect(corner->getComponent<RectLayout>()->screenRect(), c.corner, "corner");
    expectRect(bar->getComponent<RectLayout>()->screenRect(), c.bar, "bar");
    expectRect(centre->getComponent<RectLayout>()->screenRect(), c.centre, "centre");
    expectRect(inner->getComponent<RectLayout>()->screenRect(), c.inner, "inner");
}

// In these cases the scale is the smaller of width / 1080 and height / 1920. Wider has 2 and 1, so
// the scale stays 1 and the canvas gains width: the bar grows to 2160 - 40 = 2120 while the corner
// box keeps its size.
INSTANTIATE_TEST_SUITE_P(Screens, Layout,
                         ::testing::Values(
                             // The reference screen itself.
                             LayoutCase{"Reference",
                                        {1080, 1920},
                                        {860, 1790, 200, 100},
                                        {20, 50, 1040, 120},
                                        {490, 610, 300, 300},
                                        {870, 1800, 180, 80}},
                             // Half the size: everything halves.
                             LayoutCase{"Half",
                                        {540, 960},
                                        {430, 895, 100, 50},
                                        {10, 25, 520, 60},
                                        {245, 305, 150, 150},
                                        {435, 900, 90, 40}},
                             // Taller: the canvas grows upward, the scale stays 1.
                             LayoutCase{"Taller",
                                        {1080, 2400},
                                        {860, 2270, 200, 100},
                                        {20, 50, 1040, 120},
                                        {490, 850, 300, 300},
                                        {870, 2280, 180, 80}},
                             // Wider: the scale follows the height.
                             LayoutCase{"Wider",
                                        {2160, 1920},
                                        {1940, 1790, 200, 100},
                                        {20, 50, 2120, 120},
                                        {1030, 610, 300, 300},
                                        {1950, 1800, 180, 80}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, so case names cannot contain spaces.
                             return std::string(info.param.name);
                         });

TEST_F(UiFixture, ScaleOfAnObjectScalesItAndItsChildrenAroundItsPivot) {
    auto* root = canvas();
    auto* parent = centred("parent", root, {0, 0}, {200, 200});
    auto* child = centred("child", parent, {50, 0}, {20, 20});
    parent->setLocalScale(Vec3(2));
    frame();
    expectRect(parent->getComponent<RectLayout>()->screenRect(), {340, 760, 400, 400});
    // The scale doubles the child's offset as well as its size: its centre moves from 50 to 100
    // right of 540, and a width of 40 then starts at 640 - 20 = 620.
    expectRect(child->getComponent<RectLayout>()->screenRect(), {620, 940, 40, 40});
}

TEST_F(UiFixture, LayoutGroupStacksSwitchedOnChildrenAndFitsItsContent) {
    auto* root = canvas();
    auto* list = box("list", root, {0, 1}, {0, 1}, {0, 0}, {400, 0}, {0, 1});
    auto* g = list->addComponent<LayoutGroup>();
    g->spacing = 10;
    // The third value is the space above the first row.
    g->padding = Vec4(0, 0, 20, 0);
    g->fitContent = true;
    std::vector<GameObject*> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(centred("row" + std::to_string(i), list, {0, 0}, {0, 100}));
    rows[1]->setActive(false);  // skipped: the others close up
    frame();
    // Padding, three visible rows and the two gaps between them make 340; the hidden row adds
    // neither height nor a gap.
    EXPECT_FLOAT_EQ(list->getComponent<RectLayout>()->sizeDelta.y, 20 + 3 * 100 + 2 * 10);
    // The row was made 0 wide and takes the list's width of 400. Its top is 20 below the screen's
    // top, so its bottom is at 1920 - 120. Each later row sits 110 lower: 100 of height and 10 of
    // spacing.
    expectRect(rows[0]->getComponent<RectLayout>()->screenRect(), {0, 1920 - 120, 400, 100});
    expectRect(rows[2]->getComponent<RectLayout>()->screenRect(), {0, 1920 - 230, 400, 100});
    expectRect(rows[3]->getComponent<RectLayout>()->screenRect(), {0, 1920 - 340, 400, 100});
}

TEST_F(UiFixture, DrawOrderIsHierarchyOrderAndSwitchedOffObjectsAreNotDrawn) {
    auto* root = canvas();
    auto paint = [](GameObject* o, Color c) { o->addComponent<Image>()->color = c; };
    auto* a = centred("a", root, {0, 0}, {100, 100});
    auto* b = centred("b", a, {0, 0}, {50, 50});
    auto* c = centred("c", root, {0, 0}, {80, 80});
    auto* d = centred("d", root, {0, 0}, {80, 80});
    auto* e = centred("e", root, {0, 0}, {80, 80});
    paint(a, {1, 0, 0, 1});
    paint(b, {0, 1, 0, 1});
    paint(c, {0, 0, 1, 1});
    paint(d, {1, 1, 0, 1});
    paint(e, {0, 1, 1, 1});
    // Two ways to hide an image: d's whole object is switched off, while e's object stays on with
    // only its Image disabled.
    d->setActive(false);
    e->getComponent<Image>()->setEnabled(false);
    frame();
    const UiDrawList& dl = draw();
    std::vector<Vec4> colours;
    for (auto& batch : dl.batches)
        for (size_t i = 0; i < batch.vertices.size(); i += 6)
            colours.push_back(batch.vertices[i].color);
    // Red, green, blue: child b is drawn straight after its parent a and before a's sibling c.
    EXPECT_EQ(colours, (std::vector<Vec4>{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}));
}

TEST_F(UiFixture, CanvasesDrawBySortOrder) {
    auto* top = canvas("top");
    // This canvas is created first but has the higher order, so it must be drawn last, on top.
    top->getComponent<Canvas>()->sortOrder = 5;
    auto* bottom = canvas("bottom");
    centred("x", top, {0, 0}, {10, 10})->addComponent<Image>()->color = {1, 0, 0, 1};
    centred("y", bottom, {0, 0}, {10, 10})->addComponent<Image>()->color = {0, 1, 0, 1};
    frame();
    const UiDrawList& dl = draw();
    // Both canvases end up in one batch, so the order shows in the vertices: the first 6 are the
    // bottom canvas's green image, the next 6 the red one.
    ASSERT_EQ(dl.batches.size(), 1u);
    ASSERT_EQ(dl.batches[0].vertices.size(), 12u);
    EXPECT_EQ(dl.batches[0].vertices[0].color, Vec4(0, 1, 0, 1));
    EXPECT_EQ(dl.batches[0].vertices[6].color, Vec4(1, 0, 0, 1));
}

}  // namespace
}  // namespace chomp::test
