/*
 * Turns anchors, pivots, layout groups and local scales into Xf transforms that map an object's
 * own coordinates to the screen. canvasXf makes the root transform and childXf derives a child's
 * from its parent's, so placement runs from the root down. Siblings in a layout group share one
 * GroupCursor and must pass through childXf in hierarchy order, since each call moves it on.
 * Placing is not read-only: childXf may rewrite the sizeDelta of an object that fits its content.
 */
#include "platform/ui/layout.hpp"

#include <algorithm>

namespace chomp::uilayout {

float canvasScale(Vec2 screen, Vec2 reference) {
    if (reference.x <= 0 || reference.y <= 0) reference = Vec2(1080, 1920);
    // The smaller ratio wins so the whole reference fits: a 540 x 1200 screen against 1080 x 1920
    // gives min(0.5, 0.625) = 0.5.
    float s = std::min(screen.x / reference.x, screen.y / reference.y);
    return s > 0 ? s : 1.0f;
}

Xf canvasXf(Vec2 screen, const Canvas* canvas) {
    float s = canvasScale(screen, canvas ? canvas->referenceResolution : Vec2(1080, 1920));
    Xf x;
    x.scale = Vec2(s);
    x.offset = Vec2(0);
    x.min = Vec2(0);
    // In reference pixels, so the longer side gains room: 540 x 1200 at scale 0.5 becomes 1080 x
    // 2400.
    x.max = screen / s;
    return x;
}

namespace {

// Must agree with the test in childXf that moves the cursor, or fitted sizes and placed children
// drift apart.
bool counts(const GameObject& o) {
    return o.activeSelf() && o.getComponent<RectLayout>();
}

const LayoutGroup* groupOf(const GameObject& o) {
    auto* g = o.getComponent<LayoutGroup>();
    return g && g->enabled() ? g : nullptr;
}

void fit(const GameObject& obj) {
    const LayoutGroup* g = groupOf(obj);
    auto* rl = obj.getComponent<RectLayout>();
    if (!g || !g->fitContent || !rl) return;
    int axis = g->vertical ? 1 : 0;
    float total = g->vertical ? g->padding.z + g->padding.w : g->padding.x + g->padding.y;
    int n = 0;
    for (auto* ch : obj.children()) {
        if (!counts(*ch)) continue;
        // Spacing goes between children only: three of 100 with spacing 5 and padding 10 at both
        // ends total 330.
        total += ch->getComponent<RectLayout>()->sizeDelta[axis] + (n > 0 ? g->spacing : 0);
        ++n;
    }
    rl->sizeDelta[axis] = total;
}

}  // namespace

Xf childXf(const Xf& pxf, const GameObject* parent, const GameObject& child, GroupCursor& cur) {
    fit(child);
    Vec2 pmin = pxf.min, psize = pxf.size();
    Vec2 size, pivotPos, pivot(0.5f);
    const RectLayout* rl = child.getComponent<RectLayout>();
    // A switched-off child falls through to its anchors and leaves the cursor alone, so it takes
    // no room in the group.
    const LayoutGroup* g = rl && parent && child.activeSelf() ? groupOf(*parent) : nullptr;
    if (!rl) {
        size = psize;  // fills the parent
        pivotPos = pmin + psize * 0.5f;
    } else if (g) {
        pivot = rl->pivot;
        Vec4 pad = g->padding;  // left, right, top, bottom
        if (g->vertical) {
            float crossSize = psize.x - pad.x - pad.y;
            size = Vec2(g->expandCross ? crossSize : rl->sizeDelta.x, rl->sizeDelta.y);
            // y points up, so the column is measured down from the parent's top. With height 500,
            // top padding 20, spacing 10 and children 100 high, the tops land at 480, 370 and 260.
            float top = pmin.y + psize.y - pad.z - cur.along - (cur.placed > 0 ? g->spacing : 0);
            float left = pmin.x + pad.x + (crossSize - size.x) * 0.5f;
            pivotPos = Vec2(left + pivot.x * size.x, top - (1 - pivot.y) * size.y);
            cur.along += size.y + (cur.placed > 0 ? g->spacing : 0);
        } else {
            float crossSize = psize.y - pad.z - pad.w;
            size = Vec2(rl->sizeDelta.x, g->expandCross ? crossSize : rl->sizeDelta.y);
            float left = pmin.x + pad.x + cur.along + (cur.placed > 0 ? g->spacing : 0);
            float bottom = pmin.y + pad.w + (crossSize - size.y) * 0.5f;
            pivotPos = Vec2(left + pivot.x * size.x, bottom + pivot.y * size.y);
            cur.along += size.x + (cur.placed > 0 ? g->spacing : 0);
        }
        ++cur.placed;
    } else {
        pivot = rl->pivot;
        Vec2 aMin = pmin + rl->anchorMin * psize;
        Vec2 aMax = pmin + rl->anchorMax * psize;
        // sizeDelta adds to the span between the anchors: anchors 0 and 1 in a parent 1000 wide
        // with sizeDelta -40 give 960.
        size = (aMax - aMin) + rl->sizeDelta;
        pivotPos = aMin + (aMax - aMin) * pivot + rl->anchoredPosition;
    }
    Vec3 ls = child.localScale();
    Xf x;
    x.scale = pxf.scale * Vec2(ls.x, ls.y);
    // Uses the parent's transform, so the child's own scale leaves its pivot where it is.
    x.offset = pxf.toScreen(pivotPos);
    x.min = -pivot * size;
    x.max = (Vec2(1) - pivot) * size;
    return x;
}

Xf xfOf(const GameObject& obj, Vec2 screen) {
    // The chain up to the topmost canvas (or to the hierarchy's root when there is none).
    std::vector<const GameObject*> chain;
    const GameObject* top = nullptr;
    for (const GameObject* o = &obj; o; o = o->parent()) {
        chain.push_back(o);
        // No break here: the outermost canvas wins, and a canvas nested in it is placed like any
        // other child.
        if (o->getComponent<Canvas>()) top = o;
    }
    Xf x;
    size_t first;  // index in chain of the first object to place
    if (top) {
        x = canvasXf(screen, top->getComponent<Canvas>());
        first = size_t(std::find(chain.begin(), chain.end(), top) - chain.begin());
        if (first == 0) return x;
        --first;
    } else {
        GroupCursor cur;
        x = childXf(canvasXf(screen, nullptr), nullptr, *chain.back(), cur);
        if (chain.size() == 1) return x;
        first = chain.size() - 2;
    }
    // The chain runs from the object up to the root, so counting down to 0 places parents before
    // children.
    for (size_t i = first + 1; i-- > 0;) {
        const GameObject* parent = chain[i + 1];
        const GameObject* child = chain[i];
        GroupCursor cur;
        if (groupOf(*parent)) {
            for (auto* sib : parent->children()) {
                if (sib == child) break;
                // The result is dropped; the call only moves the cursor past an earlier sibling.
                if (counts(*sib)) childXf(x, parent, *sib, cur);
            }
        }
        x = childXf(x, parent, *child, cur);
    }
    return x;
}

bool contains(const Vec4& r, Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

Vec4 intersect(const Vec4& a, const Vec4& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    // Rectangles that do not meet give a size of 0, not a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace chomp::uilayout
