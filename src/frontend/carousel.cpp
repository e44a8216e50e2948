/*
 * Moves a scroll view between evenly spaced pages, by a glide or a jump. Set-up counts the pages
 * and gives each a position from 0 to 1. Page changes go through aimAt, which sets index and
 * target together; MoveToPage then leaves the movement to onFrame, while SetPage moves the view at
 * once. Both refresh the marks, name and buttons, and rescale the pages if that is enabled.
 */
#include "frontend/carousel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/data/fields.hpp"

namespace chomp {

void Carousel::describe(TypeBuilder<Carousel>& t) {
    t.field("screens", &Carousel::screens)
        .field("points", &Carousel::points)
        .field("speed", &Carousel::speed)
        .field("stepSize", &Carousel::stepSize)
        .field("scroll", &Carousel::scroll)
        .field("lerp", &Carousel::lerp)
        .field("target", &Carousel::target)
        .field("index", &Carousel::index)
        .field("indicatorRoot", &Carousel::indicatorRoot)
        .field("indicators", &Carousel::indicators)
        .field("tabName", &Carousel::tabName)
        .field("tabNamePrefix", &Carousel::tabNamePrefix)
        .field("scaleItem", &Carousel::scaleItem)
        .field("nextbutton", &Carousel::nextbutton)
        .field("preButton", &Carousel::preButton);
    t.action("NextPage", &Carousel::NextPage)
        .action("PreviousPage", &Carousel::PreviousPage)
        .action("MoveToPage", &Carousel::MoveToPage)
        .action("SetPage", &Carousel::SetPage);
}

void Carousel::onSetUp() {
    scroll = gameObject().getComponent<ScrollView>();
    if (!scroll) log().error("SnapScrollRect on \"" + gameObject().path() + "\": no ScrollView");
    GameObject* content = scroll ? scroll->content.get() : nullptr;
    screens = content ? int32_t(content->children().size()) : 0;
    if (screens != 0) InitPoints(screens);
    indicators.clear();
    // A dot with fewer than two children still adds an empty entry, so that entry i stays the mark
    // of page i.
    if (GameObject* root = indicatorRoot.get())
        for (GameObject* dot : root->children())
            indicators.push_back(dot->children().size() > 1 ? dot->children()[1] : nullptr);
    UpdateIndicator();
}

// Five pages give a step of 0.25 and positions 0, 0.25, 0.5, 0.75 and 1. Fewer than two would
// divide by zero or less, so a single page sits at 0 and stepSize is left alone.
void Carousel::InitPoints(int n) {
    screens = n;
    points.assign(size_t(std::max(n, 0)), 0.0f);
    if (n < 2) {
        if (!points.empty()) points[0] = 0;
        return;
    }
    stepSize = 1.0f / float(n - 1);
    for (int i = 0; i < n; ++i) points[size_t(i)] = stepSize * float(i);
}

bool Carousel::horizontalAxis() const {
    return scroll && scroll->horizontal;
}

bool Carousel::aimAt(int p) {
    // Without pages there is nowhere to go: the carousel stays as it is.
    if (points.empty() || screens <= 0) return false;
    // The smaller of the two counts is the limit, so the index is valid for `points` even if they
    // differ. With three pages, 3 becomes 2 and -1 becomes 0: stepping past an end stays on that
    // page and does not wrap.
    index = std::clamp(p, 0, std::min(screens, int32_t(points.size())) - 1);
    target = points[size_t(index)];
    return true;
}

void Carousel::MoveToPage(int p) {
    if (!aimAt(p)) return;
    lerp = true;
    UpdateIndicator();
    if (scaleItem.enabled) ScaleEffect(index, false);
}

// A glide already running is not cancelled, but its target is now this page too, so it does not
// pull the view back.
void Carousel::SetPage(int p) {
    if (!aimAt(p)) return;
    if (ScrollView* sv = scroll.get()) {
        if (sv->horizontal)
            sv->setHorizontalNormalizedPosition(target);
        else
            sv->setVerticalNormalizedPosition(target);
    }
    UpdateIndicator();
    if (scaleItem.enabled) ScaleEffect(index, true);
}

void Carousel::NextPage() {
    MoveToPage(index + 1);
}

void Carousel::PreviousPage() {
    MoveToPage(index - 1);
}

void Carousel::onFrame() {
    ScrollView* sv = scroll.get();
    if (!lerp || !sv) return;
    bool h = horizontalAxis();
    float pos = h ? sv->horizontalNormalizedPosition() : sv->verticalNormalizedPosition();
    // The share of the remaining distance to close: elasticity 0.1, speed 10 and a 0.02 s frame
    // give 0.02. The clamp to 1 makes a long frame land on the target instead of passing it.
    float t = std::clamp(sv->elasticity * float(speed) * time().deltaTime, 0.0f, 1.0f);
    float next = pos + (target - pos) * t;
    if (h)
        sv->setHorizontalNormalizedPosition(next);
    else
        sv->setVerticalNormalizedPosition(next);
    float now = h ? sv->horizontalNormalizedPosition() : sv->verticalNormalizedPosition();
    // The tolerance is relative, about 5e-7 at position 0.5. The tiny floor keeps it above zero
    // for page 0, where both values can be 0 and the strict comparison below could never hold.
    float tolerance = std::max(1e-6f * std::max(std::fabs(now), std::fabs(target)),
                               8 * std::numeric_limits<float>::denorm_min());
    if (std::fabs(now - target) < tolerance) lerp = false;
}

// Otherwise onFrame would pull against the finger. index and the marks keep the page last aimed
// at, wherever the drag ends.
void Carousel::onDrag(Vec2) {
    lerp = false;
}

void Carousel::UpdateIndicator() {
    for (size_t i = 0; i < indicators.size(); ++i)
        if (GameObject* mark = indicators[i].get()) mark->setActive(int32_t(i) == index);
    if (Text* name = tabName.get()) {
        // A page without an entry leaves the previous name showing.
        if (index >= 0 && size_t(index) < tabNamePrefix.size())
            name->text = tabNamePrefix[size_t(index)];
    }
    Button* pre = preButton.get();
    Button* next = nextbutton.get();
    if (index == 0) {
        if (pre) pre->interactable = false;
        if (next) next->interactable = true;
    } else {
        if (pre) pre->interactable = true;
        if (next) next->interactable = index != 2;
    }
}

// Sets a size for each page, not just the two that change, so the outcome does not depend on which
// page had the focus before.
void Carousel::ScaleEffect(int focus, bool immediate) {
    GameObject* content = scroll ? scroll->content.get() : nullptr;
    if (!content) return;
    int i = 0;
    for (GameObject* page : content->children()) {
        float s = i++ == focus ? scaleItem.scaleTo : scaleItem.scaleNormal;
        // A jump also stops a rescale still running from an earlier glide.
        if (immediate && !page->getComponent<ScaleTween>())
            page->setLocalScale(Vec3(s));
        else
            Tween::scaleTo(page, Vec3(s), immediate ? 0.0f : scaleItem.time);
    }
}

}  // namespace chomp
