// The paged carousel on a small fixture: a 600-wide horizontal view over N pages of 600,
// with page dots, a page name and the two arrow buttons.
#include "frontend/carousel.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/harness.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {
namespace {

// Builds the scene as JSON text, with one dot, one page and one name for each page number. The
// comma goes before each item except the first, so zero pages gives three empty lists and the JSON
// still parses.
std::string fixture(int pages, bool scaleEffect) {
    std::string dots, content, names;
    for (int i = 0; i < pages; ++i) {
        std::string n = std::to_string(i);
        // The order of the two children matters: dotOn() reads the second one, On, by its
        // position.
        dots += std::string(i ? "," : "") + R"({"name": "Dot)" + n +
                R"(", "children": [{"name": "Off"}, {"name": "On"}]})";
        // Pages start at scale 0.7, which is neither scaleNormal (0.8) nor scaleTo (1.2), so a
        // page that was never rescaled can be told from one that was.
        content += std::string(i ? "," : "") + R"({"name": "Page)" + n +
                   R"(", "scale": [0.7, 0.7, 1], "components": [{"type": "RectLayout",
                   "sizeDelta": [600, 0]}, {"type": "Image"}]})";
        names += std::string(i ? "," : "") + "\"page " + n + "\"";
    }
    // The speed of 60 is repeated in the glide test's expected share, so change both together.
    // Inertia is off, which lets the drag test expect the view to stay where the finger left it.
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "View", "components": [
            {"type": "RectLayout", "sizeDelta": [600, 400]},
            {"type": "Image"},
            {"type": "ScrollView", "horizontal": true, "vertical": false, "elasticity": 0.1,
             "inertia": false, "content": "Canvas/View/Pages"},
            {"type": "SnapScrollRect", "speed": 60, "indicatorRoot": "Canvas/Dots",
             "tabName": "Canvas/Name", "tabNamePrefix": [)" +
           names + R"(],
             "scaleItem": {"enabled": )" +
           (scaleEffect ? "true" : "false") + R"(, "scaleNormal": 0.8, "scaleTo": 1.2, "time": 0.3},
             "nextbutton": "Canvas/Next", "preButton": "Canvas/Prev"}],
         "children": [{"name": "Pages", "components": [
            {"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
             "sizeDelta": [0, 0]},
            {"type": "LayoutGroup", "vertical": false, "fitContent": true}],
          "children": [)" +
           content + R"(]}]},
        {"name": "Dots", "children": [)" +
           dots + R"(]},
        {"name": "Name", "components": [{"type": "RectLayout"}, {"type": "Text", "text": "?"}]},
        {"name": "Next", "components": [{"type": "RectLayout", "anchoredPosition": [400, 0]},
            {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Canvas/View",
             "component": "SnapScrollRect", "action": "NextPage"}]}]},
        {"name": "Prev", "components": [{"type": "RectLayout", "anchoredPosition": [-400, 0]},
            {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Canvas/View",
             "component": "SnapScrollRect", "action": "PreviousPage"}]}]}]}]})";
}

// The two pointers are null until build() has run and point into the scene it loaded, so each test
// calls build() before anything else.
struct CarouselPages : ::testing::Test {
    Harness h;
    Carousel* snap = nullptr;
    ScrollView* view = nullptr;

    void build(int pages, bool scaleEffect = false) {
        // The drag test presses at (540, 960), the centre of this screen, which lies on the view.
        h.input->setScreenSize({1080, 1920});
        h.loadJson(fixture(pages, scaleEffect));
        h.frames(1);
        snap = h.engine.find("Canvas/View")->getComponent<Carousel>();
        view = snap->scroll.get();
    }
    // Runs from 0 at the first page to 1 at the last, the same scale as the carousel's points and
    // target.
    float pos() const { return view->horizontalNormalizedPosition(); }
    bool interactable(const char* b) {
        return h.engine.find(std::string("Canvas/") + b)->getComponent<Button>()->interactable;
    }
    // The page whose dot is lit (-1 none, -2 more than one).
    int dotOn() {
        // With dots 0 and 2 lit, the value goes from -1 to 0 and then to -2, and it stays -2
        // however many more are lit.
        int on = -1, i = 0;
        for (GameObject* d : h.engine.find("Canvas/Dots")->children()) {
            if (d->children()[1]->activeSelf()) on = on == -1 ? i : -2;
            ++i;
        }
        return on;
    }
    float pageScale(int p) {
        return h.engine.find("Canvas/View/Pages/Page" + std::to_string(p))->localScale().x;
    }
    // Runs the glide until it ends (or 10 s pass).
    void settle() {
        // Running out of frames is not a failure here, so a test that needs the arrival checks
        // lerp or the position afterwards.
        for (int i = 0; i < 600 && snap->lerp; ++i) h.frames(1);
    }
};

TEST_F(CarouselPages, OneThreeAndFivePagesStepThroughTheirPointsWithTheButtonsGreyedAsSet) {
    struct Case {
        int pages;
        std::vector<float> points;
        // For each page reached by pressing next from page 0 (then one more press): whether
        // previous and next are interactable there.
        std::vector<std::pair<bool, bool>> buttons;
    };
    // The points are page / (pages - 1), so five pages lie 0.25 apart, and a single page has just
    // the point 0. These fractions are exact in binary, which allows the plain comparison of the
    // lists below. With five pages the table has next greyed on page 2 and live on the two after
    // it.
    for (const Case& c :
         {Case{1, {0}, {{false, true}}},
          Case{3, {0, 0.5f, 1}, {{false, true}, {true, true}, {true, false}}},
          Case{5,
               {0, 0.25f, 0.5f, 0.75f, 1},
               {{false, true}, {true, true}, {true, false}, {true, true}, {true, true}}}}) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages");
        build(c.pages);
        EXPECT_EQ(snap->screens, c.pages);
        EXPECT_EQ(snap->points, c.points);
        EXPECT_EQ(snap->indicators.size(), size_t(c.pages));
        EXPECT_FALSE(snap->lerp);
        // Each page is checked before next is pressed, so the last round presses next on the last
        // page. The index check after the loop relies on that extra press.
        for (int page = 0; page < c.pages; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            EXPECT_EQ(snap->index, page);
            EXPECT_EQ(interactable("Prev"), c.buttons[size_t(page)].first);
            EXPECT_EQ(interactable("Next"), c.buttons[size_t(page)].second);
            EXPECT_EQ(dotOn(), page);
            EXPECT_EQ(h.engine.find("Canvas/Name")->getComponent<Text>()->text,
                      "page " + std::to_string(page));
            snap->NextPage();
            settle();
            EXPECT_FALSE(snap->lerp) << "the glide arrives";
        }
        EXPECT_EQ(snap->index, c.pages - 1) << "next on the last page stays there";
        EXPECT_NEAR(pos(), c.points.back(), 1e-6f);
        // SetPage(0) has already put the view on page 0, so the glide that PreviousPage() starts
        // has no distance to cover. A raised lerp therefore means that a target was set, not that
        // the view is away from it.
        snap->SetPage(0);
        snap->PreviousPage();
        EXPECT_EQ(snap->index, 0);
        EXPECT_TRUE(snap->lerp) << "the glide re-targets page 0";
        EXPECT_EQ(snap->target, 0);
    }
}

TEST_F(CarouselPages, GlideClosesAFixedShareOfTheDistanceEachFrame) {
    build(3);
    snap->MoveToPage(1);
    EXPECT_TRUE(snap->lerp);
    EXPECT_EQ(snap->target, 0.5f);
    EXPECT_EQ(pos(), 0) << "nothing moves before the frame";
    // At 1/60 s a frame the share is 0.1 * 60 / 60 = 0.1. From 0 toward 0.5 the expected positions
    // are 0.05, 0.095, 0.1355 and so on, each step a tenth of what is left.
    const float dt = 1.0f / 60, share = 0.1f * 60 * dt;
    float expect = 0;
    for (int i = 0; i < 5; ++i) {
        h.frames(1, dt);
        expect += (0.5f - expect) * share;
        EXPECT_NEAR(pos(), expect, 1e-5f) << "frame " << i + 1;
    }
    settle();
    EXPECT_FALSE(snap->lerp);
    EXPECT_NEAR(pos(), 0.5f, 1e-6f);
    // With three pages the valid indexes are 0 to 2, so 7 becomes 2 and, below, -3 becomes 0.
    snap->MoveToPage(7);
    EXPECT_EQ(snap->index, 2) << "clamped to the last page";
    snap->MoveToPage(-3);
    EXPECT_EQ(snap->index, 0);
}

TEST_F(CarouselPages, ADragDuringAGlideStopsItWhereTheDragLeavesTheView) {
    build(3);
    snap->MoveToPage(1);
    // At a tenth of the rest per 1/60 s frame, 20 frames reach 0.5 * (1 - 0.9^20), about 0.44.
    // That is well under way but short of page 1, as the bounds below require.
    h.frames(20);
    ASSERT_TRUE(snap->lerp);
    float glided = pos();
    ASSERT_GT(glided, 0.1f);
    ASSERT_LT(glided, 0.45f);
    // A drag to the right, back toward page 0.
    h.input->pointerDown({540, 960});
    h.frames(1);
    // Six moves of 15 end at x = 630, where the pointer is then released, so the release itself
    // adds no movement.
    for (int i = 1; i <= 6; ++i) {
        h.input->pointerMove({540.0f + 15 * float(i), 960});
        h.frames(1);
    }
    // Checked while the finger is still down: it is the drag that ends the glide, not its release.
    EXPECT_FALSE(snap->lerp);
    h.input->pointerUp({630, 960});
    h.frames(1);
    float left = pos();
    EXPECT_LT(left, glided);
    h.frames(60);
    EXPECT_EQ(pos(), left) << "no snap to a page when the drag ends";
    // The drag does not change the index, so the NextPage() below goes from 1 to 2 wherever the
    // view was left.
    EXPECT_EQ(snap->index, 1) << "the page stays the one the buttons set";
    snap->NextPage();
    EXPECT_EQ(snap->index, 2);
    h.frames(1);
    EXPECT_GT(pos(), left);
    // Page 1's point is 0.5, so a glide that first jumped there and then moved on would already be
    // past it.
    EXPECT_LT(pos(), 0.5f) << "gliding from where the drag left it";
    settle();
    EXPECT_NEAR(pos(), 1, 1e-6f);
}

TEST_F(CarouselPages, SetPageJumpsAndRescalesAtOnceMoveToPageGlidesAndRescalesOverTime) {
    build(3, true);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(pageScale(p), 0.7f) << "no rescale at set-up";
    // No frame runs between the jump and the checks, so both the position and the scales must be
    // set inside the call.
    snap->SetPage(2);
    EXPECT_EQ(pos(), 1);
    EXPECT_FALSE(snap->lerp);
    EXPECT_EQ(pageScale(0), 0.8f);
    EXPECT_EQ(pageScale(1), 0.8f);
    EXPECT_EQ(pageScale(2), 1.2f);

    snap->MoveToPage(0);
    EXPECT_TRUE(snap->lerp);
    EXPECT_EQ(pageScale(0), 0.8f) << "the rescale runs over time";
    // Only bounds are checked half way, so the test does not depend on the shape of the easing.
    // The second six frames bring the total to the full 0.3 s.
    h.frames(6, 0.025f);  // 0.15 s, half way
    EXPECT_GT(pageScale(0), 0.8f);
    EXPECT_LT(pageScale(0), 1.2f);
    EXPECT_LT(pageScale(2), 1.2f);
    h.frames(6, 0.025f);
    EXPECT_EQ(pageScale(0), 1.2f);
    EXPECT_EQ(pageScale(2), 0.8f);

    // A jump in the middle of a rescale stops it where the jump puts the pages.
    snap->MoveToPage(1);
    // This is 0.05 s into a 0.3 s rescale. The 20 frames after the jump last 0.5 s, long enough
    // for a rescale left running to finish and show page 1 at 1.2.
    h.frames(2, 0.025f);
    snap->SetPage(2);
    h.frames(20, 0.025f);
    EXPECT_EQ(pageScale(1), 0.8f);
    EXPECT_EQ(pageScale(2), 1.2f);
}

TEST_F(CarouselPages, WithTheScaleEffectOffPagesKeepTheirScale) {
    build(3, false);
    snap->SetPage(2);
    snap->MoveToPage(1);
    settle();
    snap->NextPage();
    h.frames(30);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(pageScale(p), 0.7f);
    for (int p = 0; p < 3; ++p) {
        auto* page = h.engine.find("Canvas/View/Pages/Page" + std::to_string(p));
        // An equal scale could also come from a tween that ends where it began, so the absence of
        // the component is checked too.
        EXPECT_EQ(page->getComponent<ScaleTween>(), nullptr);
    }
}

TEST_F(CarouselPages, WithoutPagesNothingMovesAndNothingBreaks) {
    // The scale effect is on so that the rescaling also meets an empty list of pages. With no
    // pages the last index would be -1, yet the index must stay 0.
    build(0, true);
    EXPECT_EQ(snap->screens, 0);
    EXPECT_TRUE(snap->points.empty());
    snap->NextPage();
    snap->SetPage(3);
    snap->MoveToPage(-1);
    h.frames(5);
    EXPECT_EQ(snap->index, 0);
    EXPECT_FALSE(snap->lerp);
    snap->InitPoints(0);
    EXPECT_TRUE(snap->points.empty());
}

}  // namespace
}  // namespace chomp
