/*
 * Swipes and taps at a scroll view through the input system and checks where its content comes to
 * rest. The fixture builds the view, its content and an event recorder on the same object; the
 * tests then read the content's anchored x and the recorded events. The touch helpers run a frame
 * after each pointer change, so every expectation sees a state the engine has already worked
 * through. Distances are in reference pixels, which equal screen pixels until a test changes the
 * screen size.
 */
#include "ui_fixture.hpp"

namespace chomp::test {
namespace {

// A 600 x 400 view centred on the reference screen (x 240..840, y 760..1160) over a
// 1800-wide content anchored at its left edge: 1200 reference pixels can scroll.
struct Scrolls : UiFixture {
    // Inertia is off so that the content stays where a drag leaves it and positions can be
    // compared with exact sums; the inertia test turns it back on.
    Scrolls() {
        root = canvas();
        view = centred("View", root, {0, 0}, {600, 400});
        view->addComponent<Image>();
        sv = view->addComponent<ScrollView>();
        events = view->addComponent<DragLog>();
        content = box("Content", view, {0, 0.5f}, {0, 0.5f}, {0, 0}, {1800, 400}, {0, 0.5f});
        sv->content = content;
        sv->inertia = false;
        frame();
    }
    // Zero at the left end and negative as the content moves left, down to -1200 at the right end,
    // so a normalized 0.25 reads as -300.
    float contentX() const { return content->getComponent<RectLayout>()->anchoredPosition.x; }
    GameObject* root;
    GameObject* view;
    GameObject* content;
    ScrollView* sv;
    DragLog* events;
};

TEST_F(Scrolls, NormalizedPositionRoundTripsOnAnyScreen) {
    EXPECT_EQ(sv->horizontalNormalizedPosition(), 0);
    sv->setHorizontalNormalizedPosition(0.25f);
    EXPECT_NEAR(contentX(), -300, 1e-3);
    EXPECT_NEAR(sv->horizontalNormalizedPosition(), 0.25f, 1e-6);
    // Half the reference size each way: a position kept in screen pixels would no longer read 0.25
    // here.
    screen({540, 960});
    frame();
    EXPECT_NEAR(sv->horizontalNormalizedPosition(), 0.25f, 1e-6) << "layout units, not pixels";
    sv->setHorizontalNormalizedPosition(0.75f);
    EXPECT_NEAR(contentX(), -900, 1e-3);
    sv->setHorizontalNormalizedPosition(1);
    EXPECT_EQ(sv->horizontalNormalizedPosition(), 1);
    // Within a thousandth of a pixel of an end reads as that end exactly, so a glide toward
    // it can arrive.
    sv->setHorizontalNormalizedPosition(1e-9f);
    // The offset asked for is 1e-9 of 1200, about a millionth of a pixel, so the comparison can be
    // exact.
    EXPECT_EQ(sv->horizontalNormalizedPosition(), 0);

    // Vertically, 0 is the bottom: content hanging from the view's top edge reads 1.
    auto* vview = centred("VView", root, {0, 0}, {400, 600});
    auto* vsv = vview->addComponent<ScrollView>();
    vsv->horizontal = false;
    vsv->vertical = true;
    auto* vcontent = box("VContent", vview, {0.5f, 1}, {0.5f, 1}, {0, 0}, {400, 1800}, {0.5f, 1});
    vsv->content = vcontent;
    EXPECT_EQ(vsv->verticalNormalizedPosition(), 1);
    vsv->setVerticalNormalizedPosition(0);
    // Content 1800 high in a view 600 high leaves 1200 to scroll, and showing the bottom means
    // raising the content by all of it.
    EXPECT_NEAR(vcontent->getComponent<RectLayout>()->anchoredPosition.y, 1200, 1e-3);
    EXPECT_EQ(vsv->verticalNormalizedPosition(), 0);
}

TEST_F(Scrolls, DragMovesTheContentAndDeliversBeginMoveEnd) {
    swipe({700, 960}, {400, 960}, 8);
    // The drag takes hold at the first move past the threshold (37.5 px in), then follows.
    EXPECT_NEAR(contentX(), -262.5f, 1e-3);
    EXPECT_NEAR(sv->horizontalNormalizedPosition(), 262.5f / 1200, 1e-5);
    // One begin, a drag for each of the eight moves and one end. The move that crosses the
    // threshold counts as a drag too, though it does not shift the content: 7 x 37.5 = 262.5.
    ASSERT_EQ(events->events.size(), 10u);
    EXPECT_EQ(events->events.front(), "begin");
    EXPECT_EQ(std::count(events->events.begin(), events->events.end(), "drag"), 8);
    EXPECT_EQ(events->events.back(), "end");

    // A tap is no drag.
    events->events.clear();
    tap({500, 960});
    EXPECT_TRUE(events->events.empty());
}

TEST_F(Scrolls, DisabledViewDoesNotMoveAndNestedDragsGoToTheEnabledOne) {
    sv->setEnabled(false);
    swipe({700, 960}, {400, 960});
    EXPECT_EQ(contentX(), 0);

    // An inner vertical view inside the content: disabled, its drags go to the outer one.
    sv->setEnabled(true);
    // Stretched to the content's height and 600 wide from its left edge, the inner view covers the
    // whole outer view, so the swipe starts on it.
    auto* inner = box("Inner", content, {0, 0}, {0, 1}, {300, 0}, {600, 0}, {0.5f, 0.5f});
    auto* isv = inner->addComponent<ScrollView>();
    isv->horizontal = false;
    isv->vertical = true;
    isv->content = box("InnerContent", inner, {0, 1}, {1, 1}, {0, 0}, {0, 1000}, {0.5f, 1});
    frame();
    swipe({700, 960}, {400, 960});
    // The inner view scrolls vertically, yet it still claims a sideways drag while it is enabled;
    // the drag is not passed on by direction.
    EXPECT_EQ(contentX(), 0) << "the inner view took the drag";
    isv->setEnabled(false);
    swipe({700, 960}, {400, 960});
    EXPECT_NEAR(contentX(), -262.5f, 1e-3);
}

TEST_F(Scrolls, DragHandlersBesideADisabledViewLetTheDragGoToTheOuterOne) {
    auto* inner = box("Inner", content, {0, 0}, {0, 1}, {300, 0}, {600, 0}, {0.5f, 0.5f});
    auto* isv = inner->addComponent<ScrollView>();
    isv->horizontal = false;
    isv->vertical = true;
    isv->content = box("InnerContent", inner, {0, 1}, {1, 1}, {0, 0}, {0, 1000}, {0.5f, 1});
    // This recorder shares an object with the disabled view and must stay empty: the whole object
    // is passed over, not just its scroll view.
    auto* innerEvents = inner->addComponent<DragLog>();
    frame();
    isv->setEnabled(false);
    swipe({700, 960}, {400, 960});
    EXPECT_NEAR(contentX(), -262.5f, 1e-3) << "the outer view moved";
    EXPECT_TRUE(innerEvents->events.empty());
    EXPECT_EQ(events->events.front(), "begin");

    // A drag handler with no scroll view of its own still takes drags.
    sv->setHorizontalNormalizedPosition(0);
    auto* handle = box("Handle", content, {0, 0}, {0, 1}, {300, 0}, {600, 0}, {0.5f, 0.5f});
    handle->addComponent<Image>();
    auto* handleEvents = handle->addComponent<DragLog>();
    frame();
    swipe({700, 960}, {400, 960});
    EXPECT_EQ(contentX(), 0);
    EXPECT_EQ(handleEvents->events.front(), "begin");
}

TEST_F(Scrolls, PastTheEndItStretchesThenSpringsBack) {
    // The finger stays down, because the stretch has to be measured before the release lets the
    // content spring back.
    swipe({300, 960}, {600, 960}, 8, false);
    float stretched = contentX();
    EXPECT_GT(stretched, 0);
    EXPECT_LT(stretched, 262.5f) << "rubber band";
    input->pointerUp({600, 960});
    frames(60);  // one second, ten times the elasticity
    EXPECT_NEAR(contentX(), 0, 0.01f);
    EXPECT_EQ(sv->horizontalNormalizedPosition(), 0);

    sv->elasticity = 0;  // hard ends
    swipe({300, 960}, {600, 960}, 8, false);
    EXPECT_EQ(contentX(), 0);
    input->pointerUp({600, 960});
    frame();
}

TEST_F(Scrolls, InertiaCarriesOnAndSlowsToAStop) {
    sv->inertia = true;
    swipe({800, 960}, {500, 960}, 5);
    float released = contentX();
    frames(10);
    float later = contentX();
    EXPECT_LT(later, released - 1) << "keeps gliding left";
    // Ten seconds of frames. The velocity has to reach exactly zero, not just a small value, or
    // the content would creep on and the last comparison would fail.
    frames(600);
    EXPECT_EQ(sv->velocity(), Vec2(0));
    float rest = contentX();
    frames(10);
    EXPECT_EQ(contentX(), rest);
}

TEST_F(Scrolls, DraggingFromAButtonInTheContentIsNoTap) {
    auto* clicker = engine.createObject("Target")->addComponent<Clicker>();
    // The button is centred on (540, 960), 400 wide and 200 high, so both the swipe and the tap
    // below start on it.
    button(box("Btn", content, {0, 0.5f}, {0, 0.5f}, {300, 0}, {400, 200}), clicker);
    frame();
    swipe({540, 960}, {300, 960});
    EXPECT_EQ(clicker->clicks, 0);
    EXPECT_LT(contentX(), 0);
    // The swipe carried the button left with the content; this puts it back under the point that
    // is tapped.
    sv->setHorizontalNormalizedPosition(0);
    tap({540, 960});
    EXPECT_EQ(clicker->clicks, 1);
}

TEST_F(Scrolls, ContentIsClippedToTheView) {
    box("Item", content, {0, 0}, {0, 1}, {100, 0}, {200, 0})->addComponent<Image>();
    frame();
    const UiDrawList& dl = draw();
    // The item lies wholly inside the view and still gets a batch of its own, since its clip
    // rectangle differs from the view's. That rectangle is x, y, width, height, and all zeros
    // stand for no clipping.
    ASSERT_EQ(dl.batches.size(), 2u);
    EXPECT_EQ(dl.batches[0].clip, Vec4(0)) << "the view itself";
    EXPECT_EQ(dl.batches[1].clip, Vec4(240, 760, 600, 400));
}

}  // namespace
}  // namespace chomp::test
