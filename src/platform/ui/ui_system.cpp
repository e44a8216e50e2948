// Routing the first touch to widgets, editing the focused field, moving scroll views, and
// building the draw list.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/core/math_glm.hpp"
#include "platform/input/input.hpp"
#include "platform/input/joystick.hpp"
#include "platform/render/render.hpp"
#include "platform/render/render_scene.hpp"
#include "platform/store/store.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/nine_slice.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/utf8.hpp"

namespace chomp {

using uilayout::Xf;

namespace {

constexpr float kPi = 3.14159265358979f;

// While on is false the rectangle means nothing and every point is let through. Clips only get
// smaller on the way down the tree, because within() intersects with what is already there.
struct Clip {
    bool on = false;
    Vec4 rect{0};
    // A clip that is off never counts as empty. One that is on with no width or height does, and
    // visit() then skips the whole subtree under it.
    bool empty() const { return on && (rect.z <= 0 || rect.w <= 0); }
    Clip within(const Vec4& r) const {
        Clip c;
        c.on = true;
        c.rect = on ? uilayout::intersect(rect, r) : r;
        return c;
    }
    bool allows(Vec2 p) const { return !on || uilayout::contains(rect, p); }
    // In a batch an all-zero rectangle stands for no clipping, so a Clip that is off turns into
    // zeros whatever its rect holds.
    Vec4 batchClip() const { return on ? rect : Vec4(0); }
};

// Appends triangles, starting a batch whenever the picture or the clip changes.
struct Builder {
    UiDrawList& list;
    // Only the last batch is compared: joining an earlier one would draw these triangles under
    // things added in between. The reference is good only until the next batch is added.
    UiBatch& batch(const PicturePtr& pic, const Clip& clip) {
        Vec4 c = clip.batchClip();
        if (!list.batches.empty()) {
            UiBatch& b = list.batches.back();
            if (b.picture == pic && b.clip == c) return b;
        }
        return list.add(pic, c);
    }
    // p0 bottom left, p1 top right; uv0 is the top left of the picture.
    void quad(const PicturePtr& pic, const Clip& clip, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1,
              Vec4 col, Vec4 outline = Vec4(0)) {
        // Quads wholly outside the clip are dropped before batch() is called, so they do not split
        // batches either. With a clip at x 100 and width 200, a quad from 310 to 350 goes, while
        // one from 290 to 350 is kept whole and relies on the clip stored in its batch.
        if (clip.on) {
            const Vec4& r = clip.rect;
            if (p1.x < r.x || p0.x > r.x + r.z || p1.y < r.y || p0.y > r.y + r.w) return;
        }
        auto& v = batch(pic, clip).vertices;
        // Screen y grows upwards while the picture's v grows downwards, so the bottom vertices
        // take uv1.y and the top ones uv0.y.
        UiVertex bl{{p0.x, p0.y}, {uv0.x, uv1.y}, col, outline};
        UiVertex br{{p1.x, p0.y}, {uv1.x, uv1.y}, col, outline};
        UiVertex tr{{p1.x, p1.y}, {uv1.x, uv0.y}, col, outline};
        UiVertex tl{{p0.x, p1.y}, {uv0.x, uv0.y}, col, outline};
        v.insert(v.end(), {bl, br, tr, bl, tr, tl});
    }
    void tri(const PicturePtr& pic, const Clip& clip, const UiVertex& a, const UiVertex& b,
             const UiVertex& c) {
        auto& v = batch(pic, clip).vertices;
        v.insert(v.end(), {a, b, c});
    }
};

Vec4 mul(const Color& a, const Color& b) {
    return a.vec() * b.vec();
}

// Offsets are bytes into the text being drawn, and width is in screen pixels. Equal caret and
// anchor mean no selection. The selection is drawn even while showCaret is off, so that it does
// not blink along with the caret.
struct CaretView {
    size_t caret = 0, anchor = 0;
    bool showCaret = false;
    float width = 2;
};

// The smallest share of its size a text that must fit is drawn at before it is cut.
constexpr float kReadableScale = 0.6f;

// Text in its rectangle, each line one quad (an outline comes with it from the atlas; emoji
// add a second in their own colours). A right-to-left line's alignment mirrors, so that it
// starts where its readers start. With fitWidth, a line too wide is drawn smaller, down to a
// readable size, and past that cut with an ellipsis; a field being edited scrolls instead,
// keeping the caret in view.
void drawText(Builder& out, FontSet& fonts, std::string_view text, Vec4 rect, int align, float px,
              bool bold, Vec4 color, float outlinePx, Vec4 outlineColor, const Clip& clip,
              const CaretView* caret = nullptr, float fitWidth = 0) {
    // Empty text still goes on when there is a caret, since an empty field being edited has to
    // show it.
    if (px <= 0.5f || (text.empty() && !caret)) return;
    Clip within = clip;
    bool scrolling = false;
    // Letters and outline shrink together: 40 pixels with an outline of 4 at a scale of 0.6 become
    // 24 and 2.4. With a caret the text itself is left alone, because the caret's byte offsets
    // count into the full string and not into one cut with an ellipsis.
    if (fitWidth > 0) {
        const FontSet::Fitted& f = fonts.fit(text, bold, px, fitWidth, kReadableScale);
        px *= f.scale;
        outlinePx *= f.scale;
        if (caret) {
            scrolling = f.cut;
            if (scrolling) within = clip.within(rect);
        } else {
            text = f.text;
        }
    }
    const bool outlined = outlinePx > 0 && outlineColor.a > 0;
    const FontSet::Layout& laid = fonts.layout(text, bold, px, outlined ? outlinePx : 0);
    // The alignment is a plain int that data can set to any value, so it is clamped first. The
    // enum runs row by row: MiddleRight is 5, which gives h = 2 (right) and vert = 1 (middle).
    align = std::clamp(align, 0, 8);
    int h = align % 3, vert = align / 3;
    auto m = fonts.metrics(bold, px);
    const size_t lines = laid.lines.size();
    // Height from the top of the first line to the bottom of the last. Descent is negative below
    // the baseline: three lines with line height 50, ascent 40 and descent -10 take 2 * 50 + 50 =
    // 150. This and laid.lines[0] below rely on the layout holding at least one line, even for
    // empty text.
    float blockH = float(lines - 1) * m.lineHeight + (m.ascent - m.descent);
    float top = vert == 0   ? rect.y + rect.w
                : vert == 1 ? rect.y + rect.w * 0.5f + blockH * 0.5f
                            : rect.y + blockH;
    // Gives the left end of line i on its baseline, rounded to whole pixels. For a right-to-left
    // line, 2 - h swaps left and right and leaves the centre alone. A scrolling field ignores its
    // alignment and starts at the side where reading starts.
    auto lineStart = [&](size_t i) {
        const FontSet::Line& l = laid.lines[i];
        int side = l.rtl && h != 1 ? 2 - h : h;
        if (scrolling) side = l.rtl ? 2 : 0;
        float x = side == 0   ? rect.x
                  : side == 1 ? rect.x + (rect.z - l.width) * 0.5f
                              : rect.x + rect.z - l.width;
        return Vec2(std::round(x), std::round(top - m.ascent - float(i) * m.lineHeight));
    };
    // The caret and the selection sit on the first line.
    const FontSet::Line& first = laid.lines[0];
    // bounds and carets run in parallel: byte offsets in rising order and the x of each. The last
    // bound at or before the offset is used, so with bounds 0, 1, 3 an offset of 2, inside a
    // two-byte character, gets the x of the character's start at 1.
    auto caretX = [&](size_t at) {
        size_t k = size_t(std::upper_bound(first.bounds.begin(), first.bounds.end(), at) -
                          first.bounds.begin());
        return lineStart(0).x + (k == 0 ? 0 : first.carets[k - 1]);
    };
    float shift = 0;  // a scrolling field's, keeping the caret inside
    // For a rectangle from x 100 to 300 and a 2 pixel caret at 340, shift is 300 - 2 - 340 = -42,
    // which puts the caret at 298. The left edge is tested second and so wins if both cannot be
    // met; it also brings back the caret of a right-to-left line that has run out on the left.
    if (scrolling) {
        float w = caret->width, x = caretX(caret->caret);
        if (x + w > rect.x + rect.z) shift = rect.x + rect.z - w - x;
        if (x + shift < rect.x) shift = rect.x - x;
    }
    // Drawn before the letters so that they stay readable on top of it. The caret may stand on
    // either side of the anchor, hence the min and max.
    if (caret && caret->caret != caret->anchor) {
        float base = lineStart(0).y;
        float xa = caretX(caret->caret) + shift, xb = caretX(caret->anchor) + shift;
        out.quad(nullptr, within, {std::min(xa, xb), base + m.descent},
                 {std::max(xa, xb), base + m.ascent}, {0, 0}, {1, 1}, {0.25f, 0.55f, 1.0f, 0.45f});
    }
    const Vec4 under = outlined ? outlineColor : Vec4(0);
    for (size_t i = 0; i < lines; ++i) {
        // Glyph quads are relative to the line's start, so the scroll shift is added once here for
        // the whole line. Selection and caret add the same shift and stay aligned with the
        // letters.
        Vec2 o = lineStart(i) + Vec2(shift, 0);
        for (const FontSet::Quad& q : laid.lines[i].quads) {
            if (q.picture->coverage)
                out.quad(q.picture, within, o + q.p0, o + q.p1, q.uv0, q.uv1, color, under);
            else  // emoji keep their colours; only the text's fading applies
                out.quad(q.picture, within, o + q.p0, o + q.p1, q.uv0, q.uv1,
                         Vec4(1, 1, 1, color.a));
        }
    }
    // The caret goes on top of the letters, in the text's colour. Its height comes from the font's
    // metrics and not from the glyphs, so it is the same in an empty field.
    if (caret && caret->showCaret) {
        float base = lineStart(0).y;
        float x = caretX(caret->caret) + shift;
        out.quad(nullptr, within, {x, base + m.descent}, {x + caret->width, base + m.ascent},
                 {0, 0}, {1, 1}, color);
    }
}

// A line of white outlined text at the top left, over everything.
void drawOverlay(Builder& out, FontSet& fonts, const std::string& text, Vec2 screen) {
    // 32 reference pixels, but at least 12 on screen so that it can be read in a small window: at
    // 540 x 960 it is 16, at 270 x 480 it would be 8 and becomes 12.
    float px = std::max(12.0f, 32 * uilayout::canvasScale(screen, Vec2(1080, 1920)));
    drawText(out, fonts, text, Vec4(px * 0.5f, 0, screen.x, screen.y - px * 0.5f),
             int(TextAlign::UpperLeft), px, true, Vec4(1), px / 12, Vec4(0, 0, 0, 1), Clip{});
}

// Radial fill: clockwise from the top, as a fan of triangles over the rectangle's outline.
void radialFill(Builder& out, const PicturePtr& pic, const Clip& clip, Vec4 r, float amount,
                Vec4 col) {
    Vec2 c(r.x + r.z * 0.5f, r.y + r.w * 0.5f), half(r.z * 0.5f, r.w * 0.5f);
    // Without this test a flat rectangle would divide by zero in vertex() below.
    if (half.x <= 0 || half.y <= 0) return;
    float end = std::clamp(amount, 0.0f, 1.0f) * 2 * kPi;
    // Angle from straight up to the top right corner; a quarter of pi for a square, larger for a
    // wide rectangle. The other three corners follow from it by symmetry.
    float corner = std::atan2(half.x, half.y);
    std::vector<float> angles{0};
    // Every corner the fill has passed becomes a point of the fan, otherwise a triangle would cut
    // straight across it. A square filled to 0.5 ends at pi and takes the corners at pi/4 and
    // 3pi/4, so the angles are 0, pi/4, 3pi/4, pi and make three triangles.
    for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
        if (a < end) angles.push_back(a);
    angles.push_back(end);
    auto vertex = [&](Vec2 p) {
        return UiVertex{p, {(p.x - r.x) / r.z, 1 - (p.y - r.y) / r.w}, col};
    };
    // Follows a ray from the centre to whichever side it meets first. Sine for x and cosine for y
    // make angle 0 point up and larger angles turn clockwise. A ray parallel to a pair of sides
    // never meets them, so they get a huge distance and the other pair decides.
    auto edge = [&](float a) {
        Vec2 d(std::sin(a), std::cos(a));
        float t = std::min(std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f,
                           std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f);
        return c + d * t;
    };
    UiVertex centre = vertex(c);
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        // Skips slivers of no area, such as the one left when the fill ends almost exactly on a
        // corner.
        if (angles[i + 1] - angles[i] <= 1e-6f) continue;
        out.tri(pic, clip, centre, vertex(edge(angles[i])), vertex(edge(angles[i + 1])));
    }
}

void drawImage(Builder& out, Image& img, Vec4 r, const Clip& clip, Color tint, float uiScale) {
    PicturePtr pic = img.picture();
    Vec4 col = mul(img.color, tint);
    float a = std::clamp(img.fillAmount, 0.0f, 1.0f);
    // Slices are used only for an unfilled image whose picture has loaded. A picture with a border
    // and a fill method goes through the switch below and is stretched as a whole.
    if (Vec4 border = img.sliceBorder();
        pic && border != Vec4(0) && FillMethod(img.fillMethod) == FillMethod::None) {
        Vec2 size(float(pic->width), float(pic->height));
        // sliceScale is in reference pixels per picture pixel; times uiScale it becomes screen
        // pixels per picture pixel, which is the unit r is in.
        for (const SliceQuad& q : nineSlice(r, size, border, img.sliceScale * uiScale))
            out.quad(pic, clip, q.p0, q.p1, q.uv0, q.uv1, col);
        return;
    }
    switch (FillMethod(img.fillMethod)) {
        // Rectangle and picture are cut by the same share, so the picture is uncovered and not
        // squeezed. At 0.25 an image 200 wide draws 50 pixels showing u from 0 to 0.25.
        case FillMethod::Horizontal:
            if (a > 0)
                out.quad(pic, clip, {r.x, r.y}, {r.x + r.z * a, r.y + r.w}, {0, 0}, {a, 1}, col);
            break;
        // The picture's v counts from the top, so the lowest share a of it lies between 1 - a and
        // 1: at 0.25 that is v from 0.75 to 1.
        case FillMethod::Vertical:
            if (a > 0)
                out.quad(pic, clip, {r.x, r.y}, {r.x + r.z, r.y + r.w * a}, {0, 1 - a}, {1, 1},
                         col);
            break;
        case FillMethod::Radial:
            if (a > 0) radialFill(out, pic, clip, r, a, col);
            break;
        // None, and any number outside the enum, draws the full rectangle and ignores fillAmount.
        default:
            out.quad(pic, clip, {r.x, r.y}, {r.x + r.z, r.y + r.w}, {0, 0}, {1, 1}, col);
    }
}

// A fan of 40 triangles in a plain colour, never clipped: a joystick inside a scroll view is not
// cut by it.
void drawDisc(Builder& out, Vec2 c, float radius, Vec4 col) {
    const int n = 40;
    UiVertex centre{c, {0.5f, 0.5f}, col};
    for (int i = 0; i < n; ++i) {
        float a0 = 2 * kPi * float(i) / n, a1 = 2 * kPi * float(i + 1) / n;
        out.tri(nullptr, Clip{}, centre,
                {c + radius * Vec2(std::cos(a0), std::sin(a0)), {0, 0}, col},
                {c + radius * Vec2(std::cos(a1), std::sin(a1)), {0, 0}, col});
    }
}

// The component of this type if it is there, enabled and on an active object, else null. Drawing
// and hit testing both ask through this, so what is not drawn is not hit.
template <class T>
T* live(GameObject* o) {
    auto* c = o->getComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

bool hasDragHandler(GameObject* o) {
    // DragHandler is not a Component but a second base beside it, so it is found by casting each
    // component in turn.
    for (auto& c : o->components())
        if (c->isActiveAndEnabled() && dynamic_cast<DragHandler*>(c.get())) return true;
    return false;
}

// Drag handlers beside a scroll view get that view's drags: none while the view is disabled,
// so the drag goes on up to an enclosing view.
bool takesDrags(GameObject* o) {
    if (live<ScrollView>(o)) return true;
    return !o->getComponent<ScrollView>() && hasDragHandler(o);
}

}  // namespace

// The lists above the touch state are rebuilt by each collect(), in onFrameBegin for routing and
// again in buildDrawList and fieldAt. Their raw pointers must not be kept for a later frame. The
// touch state lives from press to release, across many rebuilds, and so uses references that can
// be tested for objects gone in between.
struct UiSystem::Impl {
    struct Node {
        GameObject* obj;
        Xf xf;
        Vec4 rect;
        // The clip set by the scroll views above this object, without its own: a view's own image
        // is not cut by the clip it puts on its content.
        Clip clip;
        Vec4 tint;  // of the buttons at and above it: a greyed button greys its label too
    };
    std::vector<Node> nodes;  // in drawing order
    // References and not pointers, because button and drag handlers run between collect() and the
    // loop in onFrameBegin that steps the views.
    std::vector<ComponentRef<ScrollView>> scrolls;
    std::vector<Joystick*> joysticks;
    std::vector<Text3D*> labels;
    std::vector<InputField*> fields;

    // The first touch.
    bool touchActive = false;
    bool dragging = false;
    Vec2 pressPos{0};
    ComponentRef<Button> pressed;
    // Chosen when the finger goes down, and set even if no drag ever starts; dragging tells
    // whether one did.
    ObjectRef dragTarget;

    void collect(Engine& e, Vec2 screen) {
        nodes.clear();
        scrolls.clear();
        joysticks.clear();
        labels.clear();
        fields.clear();
        // Top-level canvases (a canvas inside another is laid out as part of it), found
        // through the engine's per-type lists rather than a walk of the whole scene.
        std::vector<GameObject*> canvases;
        // Only active, enabled canvases above count as outer ones. If the outer canvas component
        // is disabled, the inner one becomes a root of its own and is laid out against the whole
        // screen.
        e.forEachOfType<Canvas>([&](Canvas& c) {
            if (!c.isActiveAndEnabled()) return;
            for (GameObject* p = c.object()->parent(); p; p = p->parent())
                if (live<Canvas>(p)) return;
            canvases.push_back(c.object());
        });
        // Stable, so that canvases with equal sortOrder keep the order in which the engine lists
        // them and do not swap from frame to frame.
        std::stable_sort(canvases.begin(), canvases.end(), [](GameObject* a, GameObject* b) {
            return a->getComponent<Canvas>()->sortOrder < b->getComponent<Canvas>()->sortOrder;
        });
        for (GameObject* c : canvases)
            visit(c, uilayout::canvasXf(screen, c->getComponent<Canvas>()), Clip{}, Vec4(1));
        e.forEachOfType<Joystick>([&](Joystick& j) {
            if (j.isActiveAndEnabled()) joysticks.push_back(&j);
        });
        e.forEachOfType<Text3D>([&](Text3D& t) {
            if (t.isActiveAndEnabled()) labels.push_back(&t);
        });
    }

    // Walks depth first and adds a parent before its children, which makes nodes the drawing
    // order; hit() reads it backwards to find the topmost. Clip and tint are passed by value down
    // the tree and so never leak to siblings.
    void visit(GameObject* o, const Xf& xf, const Clip& clip, Vec4 tint) {
        if (clip.empty()) return;
        Vec4 rect = xf.screenRect();
        // Tints multiply down the tree: a label under two pressed buttons of 0.8 is drawn at 0.64.
        if (Button* b = live<Button>(o)) tint *= b->tint().vec();
        nodes.push_back({o, xf, rect, clip, tint});
        Clip inner = clip;
        if (auto* sv = o->getComponent<ScrollView>(); sv && sv->isActiveAndEnabled()) {
            scrolls.emplace_back(sv);
            if (sv->clipContent) inner = clip.within(rect);
        } else if (sv && sv->object()->activeInHierarchy() && sv->clipContent) {
            inner = clip.within(rect);  // a switched-off scroll view still masks its content
        }
        if (auto* f = live<InputField>(o)) fields.push_back(f);
        // One cursor is shared by all children of this object, in sibling order, so that a layout
        // group can place each after the one before. Children switched off are skipped before
        // childXf() and therefore take up no room.
        uilayout::GroupCursor cur;
        for (GameObject* ch : o->children()) {
            if (!ch->activeInHierarchy()) continue;
            visit(ch, uilayout::childXf(xf, o, *ch, cur), inner, tint);
        }
    }

    // The active Back keys, topmost first; those outside every canvas last.
    std::vector<BackKey*> backKeys(Engine& e) const {
        // Each key is paired with its object's place in the drawing order. Keys on objects in no
        // canvas keep -1 and so sort behind all others.
        std::vector<std::pair<long, BackKey*>> found;
        e.forEachOfType<BackKey>([&](BackKey& b) {
            if (b.isActiveAndEnabled()) found.emplace_back(-1, &b);
        });
        if (found.empty()) return {};
        for (size_t i = 0; i < nodes.size(); ++i)
            for (auto& f : found)
                if (f.second->object() == nodes[i].obj) f.first = long(i);
        std::stable_sort(found.begin(), found.end(),
                         [](auto& a, auto& b) { return a.first > b.first; });
        std::vector<BackKey*> out;
        for (auto& f : found) out.push_back(f.second);
        return out;
    }

    // The topmost object under p that takes touches.
    GameObject* hit(Vec2 p) const {
        // Both tests are needed: the rectangle alone would let a button scrolled out of its view
        // catch touches outside that view.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if (!uilayout::contains(it->rect, p) || !it->clip.allows(p)) continue;
            GameObject* o = it->obj;
            auto* img = live<Image>(o);
            if ((img && img->raycastTarget) || live<Button>(o) || live<InputField>(o) ||
                live<ScrollView>(o))
                return o;
        }
        return nullptr;
    }

    // Starts with the object itself, then its parents. A null start gives null, so a press that
    // hit nothing needs no special case in the callers.
    template <class F>
    static GameObject* upFrom(GameObject* o, F&& want) {
        for (; o; o = o->parent())
            if (want(o)) return o;
        return nullptr;
    }
    static Button* buttonAt(GameObject* o) {
        GameObject* b = upFrom(o, [](GameObject* x) { return live<Button>(x) != nullptr; });
        return b ? live<Button>(b) : nullptr;
    }

    // which is 0 for begin, 1 for move and 2 for end. The handlers are gathered before any is
    // called, so that one which adds a component does not disturb the loop over components().
    static void sendDrag(Engine& e, GameObject* o, int which, Vec2 p) {
        std::vector<DragHandler*> hs;
        for (auto& c : o->components())
            if (c->isActiveAndEnabled())
                if (auto* h = dynamic_cast<DragHandler*>(c.get())) hs.push_back(h);
        for (auto* h : hs)
            e.guarded("drag handler", [&] {
                if (which == 0) h->onBeginDrag(p);
                if (which == 1) h->onDrag(p);
                if (which == 2) h->onEndDrag(p);
            });
    }

    // Forgets the touch and lifts the button, but tells neither scroll view nor handlers. Code
    // that ends a drag must do so before calling this, while dragTarget is still set.
    void release() {
        if (Button* b = pressed.get()) b->pressed_ = false;
        pressed = nullptr;
        touchActive = false;
        dragging = false;
        dragTarget = nullptr;
    }
};

UiSystem::UiSystem() : impl_(std::make_unique<Impl>()) {}
UiSystem::~UiSystem() = default;

// Clearing fontsTried_ as well makes the next call of fonts() load from the new list, even after
// an earlier failure.
void UiSystem::setFontCandidates(std::vector<std::string> files) {
    fontCandidates_ = std::move(files);
    fonts_.reset();
    fontsTried_ = false;
}

// Loads on first use and tries only once, so a missing font logs one error and not one per frame.
// Callers must expect null and go on without text.
FontSet* UiSystem::fonts(Engine& e) {
    if (!fontsTried_) {
        fontsTried_ = true;
        auto f = std::make_unique<FontSet>();
        auto files =
            fontCandidates_.empty() ? FontSet::defaultCandidates(e.assetsDir()) : fontCandidates_;
        if (f->load(files)) {
            fonts_ = std::move(f);
        } else {
            e.log().error("no font found (tried " + std::to_string(files.size()) +
                          " files, the first \"" + (files.empty() ? std::string() : files.front()) +
                          "\"); text is not drawn");
        }
    }
    return fonts_.get();
}

bool UiSystem::fontLoaded(Engine& e) {
    return fonts(e) != nullptr;
}

float UiSystem::measureLine(Engine& e, const std::string& s, float px, bool bold) {
    FontSet* f = fonts(e);
    return f ? f->lineWidth(s, bold, px) : 0;
}

void UiSystem::routeTouch(Engine& e, InputSystem& in) {
    Impl& m = *impl_;
    // The touch can be gone without an Ended or Canceled phase having been seen. The scroll view's
    // drag is ended so that it does not stay held, and nothing is clicked.
    if (in.touchCount() == 0) {
        if (m.touchActive) {
            if (m.dragging) {
                if (auto* sv = m.dragTarget ? m.dragTarget->getComponent<ScrollView>() : nullptr)
                    sv->endDrag();
            }
            m.release();
        }
        return;
    }
    const Touch& t = in.touch();
    // 10 reference pixels, at least 3 on screen: 5 on a 540 x 960 screen. Shorter movement counts
    // as the trembling of a tap.
    float threshold = std::max(3.0f, 10 * uilayout::canvasScale(screen_, Vec2(1080, 1920)));

    if (t.phase == TouchPhase::Began) {
        m.release();
        m.touchActive = true;
        m.pressPos = t.position;
        GameObject* h = m.hit(t.position);
        in.touchOnUi = h != nullptr;
        GameObject* fo =
            Impl::upFrom(h, [](GameObject* x) { return live<InputField>(x) != nullptr; });
        InputField* field = fo ? live<InputField>(fo) : nullptr;
        // The old field is blurred before the new one takes the focus, so its onEndEdit runs
        // first. This happens on the press, ahead of any click, and a press on empty space gives a
        // null field and only drops the focus.
        if (InputField* old = focused_.get(); old && old != field) old->blur();
        if (field && field != focused_.get()) field->focus();
        focused_ = field;
        if (Button* b = Impl::buttonAt(h)) {
            m.pressed = b;
            // A button that is not interactable is remembered too but does not look pressed. It
            // still keeps the press from reaching a button further up; click() then does nothing.
            b->pressed_ = b->interactable;
        }
        m.dragTarget = Impl::upFrom(h, takesDrags);
        return;
    }
    // A touch whose beginning was not handled here has no press position or target, so the rest of
    // it is ignored.
    if (!m.touchActive) return;
    GameObject* target = m.dragTarget.get();
    ScrollView* sv = target ? live<ScrollView>(target) : nullptr;

    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        // A drag ends in the same way whether the finger lifted or the touch was cancelled; a
        // click needs a real lift. Handlers hear of the end after the scroll view has processed it
        // and can build on its state.
        if (m.dragging) {
            if (sv) sv->endDrag();
            if (target) Impl::sendDrag(e, target, 2, t.position);
        } else if (Button* b = m.pressed.get(); b && t.phase == TouchPhase::Ended) {
            // Lifted before click(), so that the button's actions already see it released. The hit
            // test is repeated at the lifting point: sliding off the button before letting go
            // cancels the click.
            b->pressed_ = false;
            if (Impl::buttonAt(m.hit(t.position)) == b) b->click();
        }
        m.release();
        return;
    }
    // Moved or stationary.
    if (target && !m.dragging && glm::length(t.position - m.pressPos) > threshold) {
        // From here the touch is a drag until it ends. Begin and the first move are sent in the
        // same frame, so the distance covered to pass the threshold reaches the target at once.
        m.dragging = true;
        if (Button* b = m.pressed.get()) b->pressed_ = false;
        m.pressed = nullptr;  // a drag is not a tap
        if (sv) sv->beginDrag(t.position);
        Impl::sendDrag(e, target, 0, t.position);
        // A handler may have switched things off: look the target up again.
        target = m.dragTarget.get();
        if (!target) return;
        if (ScrollView* again = live<ScrollView>(target)) again->drag(t.position);
        Impl::sendDrag(e, target, 1, t.position);
        return;
    }
    if (m.dragging && target && t.phase == TouchPhase::Moved) {
        if (sv) sv->drag(t.position);
        Impl::sendDrag(e, target, 1, t.position);
    }
    // Reached with a button only while the touch is still a tap. Sliding off the button shows it
    // released, and sliding back shows it pressed again.
    if (Button* b = m.pressed.get())
        b->pressed_ = b->interactable && Impl::buttonAt(m.hit(t.position)) == b;
}

InputField* UiSystem::fieldAt(Engine& e, Vec2 p, Vec4* box) {
    // Laid out afresh: objects may have gone since the last frame's list was made.
    impl_->collect(e, screen_);
    GameObject* fo =
        Impl::upFrom(impl_->hit(p), [](GameObject* x) { return live<InputField>(x) != nullptr; });
    InputField* f = fo ? live<InputField>(fo) : nullptr;
    // box is written only when a field was found and otherwise keeps what the caller put in it.
    if (f && box)
        for (const auto& n : impl_->nodes)
            if (n.obj == fo) *box = n.rect;
    return f;
}

namespace {

bool takesFocus(GameObject* o) {
    // On an object with a live button the button alone decides, so a disabled one is passed over
    // even if a text field sits beside it.
    if (Button* b = live<Button>(o)) return b->interactable;
    return live<InputField>(o) != nullptr;
}

}  // namespace

// The pad's (or the arrows') way through a screen: the focus moves to the nearest button in
// the direction pushed, among those drawn above the topmost full-screen layer that takes
// touches (so an advert's backdrop keeps the pad off the screen under it, as it does touches).
void UiSystem::navigate(Engine& e, InputSystem& in) {
    Impl& m = *impl_;
    // A touch hides the ring but keeps navTarget_, so the next key press can show it again at the
    // same place.
    if (in.touchCount() > 0 && in.touch().phase == TouchPhase::Began) navShown_ = false;
    bool steering = !m.joysticks.empty() && e.time().timeScale > 0;
    if (steering) {
        // Start pauses the match, as Back does.
        if (in.keyPressed(Key::PadStart)) in.addPress(Key::Back);
        navShown_ = false;
        return;
    }
    if (focused_.get()) return;  // a text field has the arrows and Enter

    // Searches from the top of the drawing order down for a touch-taking layer that covers the
    // screen. That layer itself stays in the range, since it may be a button. With none, the range
    // starts at 0 and takes in everything.
    size_t from = 0;
    for (size_t i = m.nodes.size(); i-- > 0;) {
        const auto& n = m.nodes[i];
        auto* img = live<Image>(n.obj);
        bool blocks = (img && img->raycastTarget) || live<Button>(n.obj) || live<ScrollView>(n.obj);
        if (blocks && n.rect.x <= 0 && n.rect.y <= 0 && n.rect.x + n.rect.z >= screen_.x &&
            n.rect.y + n.rect.w >= screen_.y) {
            from = i;
            break;
        }
    }
    struct Candidate {
        GameObject* obj;
        Vec2 centre;
        float area;
    };
    std::vector<Candidate> cands;
    const Candidate* current = nullptr;
    for (size_t i = from; i < m.nodes.size(); ++i) {
        const auto& n = m.nodes[i];
        Vec2 c(n.rect.x + n.rect.z / 2, n.rect.y + n.rect.w / 2);
        // The centre must lie inside the clip: a button half scrolled out can be reached as long
        // as its middle shows.
        if (!takesFocus(n.obj) || n.rect.z <= 0 || n.rect.w <= 0 || !n.clip.allows(c)) continue;
        cands.push_back({n.obj, c, n.rect.z * n.rect.w});
    }
    // Done only now that the list is complete, because adding to the vector could move its
    // elements and leave current pointing nowhere.
    for (auto& c : cands)
        if (c.obj == navTarget_.get()) current = &c;

    Vec2 dir(0);
    if (in.keyPressed(Key::Up)) dir = Vec2(0, 1);
    if (in.keyPressed(Key::Down)) dir = Vec2(0, -1);
    if (in.keyPressed(Key::Left)) dir = Vec2(-1, 0);
    if (in.keyPressed(Key::Right)) dir = Vec2(1, 0);
    Vec2 stick = in.padStick();
    // One push gives one step: it fires above 0.6 and arms again only below 0.3. Readings of 0.7,
    // 0.5, 0.7 move the focus once. The larger axis picks the direction, and a stick push
    // overrides a key pressed in the same frame.
    if (glm::length(stick) < 0.3f) {
        stickArmed_ = true;
    } else if (stickArmed_ && glm::length(stick) > 0.6f) {
        stickArmed_ = false;
        dir = std::fabs(stick.x) > std::fabs(stick.y) ? Vec2(stick.x > 0 ? 1 : -1, 0)
                                                      : Vec2(0, stick.y > 0 ? 1 : -1);
    }
    bool activate =
        in.keyPressed(Key::PadA) || in.keyPressed(Key::PadStart) || in.keyPressed(Key::Enter);
    if (dir == Vec2(0) && !activate) return;
    if (cands.empty()) {
        navTarget_ = nullptr;
        return;
    }
    // This press neither moves nor activates anything, so nobody triggers a button before seeing
    // which one it is. An earlier target that is still among the candidates is kept.
    if (!current || !navShown_) {
        // The first press shows where the focus is: the screen's largest button.
        const Candidate* best = current;
        if (!best)
            for (auto& c : cands)
                if (!best || c.area > best->area) best = &c;
        navTarget_ = best->obj;
        navShown_ = true;
        return;
    }
    if (dir != Vec2(0)) {
        const Candidate* best = nullptr;
        float bestScore = 0;
        // along is the distance in the pushed direction, across the distance to the side, which
        // counts double. Pushing right, a button 100 away and 20 off scores 140 and loses to one
        // 130 away straight ahead. One at 30 and 80 is out, since 80 is more than twice 30.
        for (auto& c : cands) {
            Vec2 d = c.centre - current->centre;
            float along = glm::dot(d, dir);
            float across = std::fabs(d.x * dir.y - d.y * dir.x);
            if (c.obj == current->obj || along <= 0 || across > 2 * along) continue;
            float score = along + 2 * across;
            if (!best || score < bestScore) best = &c, bestScore = score;
        }
        // With nothing in that direction the focus stays where it is; it does not wrap round.
        if (best) navTarget_ = best->obj;
        return;
    }
    GameObject* o = navTarget_.get();
    if (InputField* f = live<InputField>(o)) {
        f->focus();
        focused_ = f;
    } else if (Button* b = live<Button>(o)) {
        b->click();
    }
}

std::string savingBanner(Engine& e) {
    if (!e.hasStore()) return {};
    std::string why = e.store().savingProblem();
    return why.empty() ? std::string() : "Progress can't be saved: " + why;
}

void UiSystem::onFrameBegin(Engine& e) {
    // Writes the store kept are tried again every two seconds, so the banner goes once the
    // disk has room, even when nothing new is written.
    if (e.hasStore() && !e.store().savingProblem().empty() &&
        e.time().unscaledTime >= nextSaveRetry_) {
        // Unscaled time keeps the retries going while the game is paused with a time scale of 0.
        nextSaveRetry_ = e.time().unscaledTime + 2;
        e.store().retryPending();
    }
    InputSystem* in = e.system<InputSystem>();
    if (in && in->screenSize().x > 0 && in->screenSize().y > 0) screen_ = in->screenSize();
    if (screen_.x <= 0 || screen_.y <= 0) screen_ = Vec2(1080, 1920);
    // Must come before routing, whose hit tests and navigation read these lists. Touch goes before
    // navigate(), and navigate() before the Back handling below, so that a Back press it adds for
    // the pad's Start is seen in the same frame.
    impl_->collect(e, screen_);
    if (in) routeTouch(e, *in);
    if (in) navigate(e, *in);

    InputField* f = focused_.get();
    // A field that was switched off or lost its focus in a handler is let go here, before the
    // editing below, so that it takes no more typing.
    if (f && (!f->focused() || !f->isActiveAndEnabled())) {
        f->blur();
        focused_ = nullptr;
    }
    if (in) {
        std::vector<BackKey*> backs;
        if (in->backPressed()) backs = impl_->backKeys(e);
        // Back goes to what is on top: an overlay first, then a focused field, then the
        // topmost other key.
        for (BackKey* b : backs)
            if (b->overlay && b->takePress(*in)) break;
        if (InputField* ff = focused_.get()) ff->edit(*in);
        for (BackKey* b : backs)
            if (!b->overlay && b->takePress(*in)) break;
        // Editing can end the focus itself, on Enter or Escape. This must be settled before
        // textInputActive is set, or the on-screen keyboard would stay for one more frame.
        if (focused_.get() && !focused_->focused()) focused_ = nullptr;
        in->textInputActive = focused_.get() != nullptr;
    }
    // Unscaled, so that lists in a pause menu still glide and spring back. The views step after
    // the touch was routed and so work with this frame's drag.
    float dt = e.time().unscaledDeltaTime;
    for (auto& ref : impl_->scrolls)
        if (ScrollView* sv = ref.get(); sv && sv->isActiveAndEnabled()) sv->step(dt);
}

// The returned list belongs to the UiSystem and is overwritten by the next call.
const UiDrawList& UiSystem::buildDrawList(Engine& e, Vec2 screen) {
    list_.clear();
    if (screen.x <= 0 || screen.y <= 0) return list_;
    screen_ = screen;
    Impl& m = *impl_;
    // Collected again, because game code has run since onFrameBegin and may have moved, added or
    // removed objects.
    m.collect(e, screen);
    for (InputField* f : m.fields) f->refreshLabels();
    FontSet* fonts = this->fonts(e);
    Builder out{list_};
    float uiScale = uilayout::canvasScale(screen, Vec2(1080, 1920));

    // Labels in the scene, farthest first.
    if (fonts && !m.labels.empty()) {
        if (Camera* cam = mainCamera(e)) {
            Mat4 pv = cam->projection(screen.x / screen.y) * cam->view();
            struct Placed {
                Text3D* t;
                Vec2 at;
                float depth;
            };
            std::vector<Placed> shown;
            for (Text3D* t : m.labels) {
                if (t->text.empty()) continue;
                Vec4 c = pv * Vec4(t->gameObject().position() + t->offset, 1);
                if (c.w <= 1e-4f || c.z > c.w) continue;  // behind the camera, or past its far end
                // Dividing by w gives -1 to 1 across the view, which is then mapped to pixels: on
                // 1080 x 1920 a value of (0.5, 0) lands at (810, 960).
                Vec2 ndc = Vec2(c.x, c.y) / c.w;
                shown.push_back({t, (ndc * 0.5f + 0.5f) * screen, c.w});
            }
            std::stable_sort(shown.begin(), shown.end(),
                             [](const Placed& a, const Placed& b) { return a.depth > b.depth; });
            // The rectangle has no size, so centring in it puts the label's middle exactly on the
            // projected point. A maxWidth of 0 stays 0 and turns fitting off.
            for (auto& p : shown)
                drawText(out, *fonts, p.t->text, Vec4(p.at, 0, 0), int(TextAlign::MiddleCenter),
                         p.t->fontSize * uiScale, p.t->bold, p.t->color.vec(),
                         p.t->outline * uiScale, p.t->outlineColor.vec(), Clip{}, nullptr,
                         p.t->maxWidth * uiScale);
        }
    }

    InputField* focused = focused_.get();
    // Half a second on, half a second off, in unscaled time so that it also blinks in a paused
    // game.
    bool caretOn = std::fmod(e.time().unscaledTime, 1.0) < 0.5;
    auto drawStick = [&](Joystick& j) {
        if (!j.touching() && !j.showWhenIdle) return;
        float r = j.radiusPixels();
        drawDisc(out, j.basePosition(), r, j.baseColor.vec());
        drawDisc(out, j.knobPosition(), r * 0.45f, j.knobColor.vec());
    };
    std::set<const Joystick*> drawnSticks;
    for (auto& n : m.nodes) {
        GameObject* o = n.obj;
        Color tint{n.tint.r, n.tint.g, n.tint.b, n.tint.a};
        // A joystick in a canvas is drawn in its place there: under the screens and ads
        // that come after it.
        if (auto* j = live<Joystick>(o)) {
            drawStick(*j);
            drawnSticks.insert(j);
        }
        // The image goes first, so a text on the same object is drawn over it.
        if (auto* img = live<Image>(o))
            drawImage(out, *img, n.rect, n.clip, tint, std::fabs(n.xf.scale.y));
        if (auto* t = live<Text>(o); t && fonts) {
            // Letters take their size from the vertical scale alone and without its sign, so a
            // mirrored object does not get a negative font size.
            float sy = std::fabs(n.xf.scale.y);
            CaretView cv;
            const CaretView* caret = nullptr;
            if (focused && focused->textComponent.get() == t) {
                // The label may hold less than the field's own text, so both offsets are held
                // within what is really drawn.
                cv.caret = std::min(focused->caret(), t->text.size());
                cv.anchor = std::min(focused->selectionAnchor(), t->text.size());
                cv.showCaret = caretOn;
                cv.width = std::max(1.0f, 3 * sy);
                caret = &cv;
            }
            drawText(out, *fonts, t->text, n.rect, t->alignment, t->fontSize * sy, t->bold,
                     mul(t->color, tint), t->outline * sy, t->outlineColor.vec(), n.clip, caret,
                     t->shrinkToFit ? n.rect.z : 0);
        }
    }

    if (GameObject* nav = navigationFocus()) {
        for (auto& n : m.nodes) {
            if (n.obj != nav) continue;
            // A ring just outside the button, breathing so that it reads as "here".
            float t = std::max(3.0f, 12 * uiScale);
            // The opacity swings between 0.5 and 1 and never vanishes.
            float a = 0.75f + 0.25f * float(std::sin(e.time().unscaledTime * 6));
            Vec4 col(1.0f, 0.82f, 0.2f, a);
            Vec2 p0(n.rect.x - t, n.rect.y - t),
                p1(n.rect.x + n.rect.z + t, n.rect.y + n.rect.w + t);
            // The bottom and top strips include the corners, and the side strips are shortened by
            // t at both ends. The colour is translucent, so overlapping corners would show up
            // brighter. No clip is applied: the ring lies outside the button and a scroll view
            // would cut it.
            out.quad(nullptr, Clip{}, p0, {p1.x, p0.y + t}, {0, 0}, {1, 1}, col);
            out.quad(nullptr, Clip{}, {p0.x, p1.y - t}, p1, {0, 0}, {1, 1}, col);
            out.quad(nullptr, Clip{}, {p0.x, p0.y + t}, {p0.x + t, p1.y - t}, {0, 0}, {1, 1}, col);
            out.quad(nullptr, Clip{}, {p1.x - t, p0.y + t}, {p1.x, p1.y - t}, {0, 0}, {1, 1}, col);
            break;
        }
    }

    // A joystick outside every canvas goes over them all.
    for (Joystick* j : m.joysticks)
        if (!drawnSticks.count(j)) drawStick(*j);

    if (fonts && !overlay_.empty()) drawOverlay(out, *fonts, overlay_, screen);
    if (std::string banner = savingBanner(e); fonts && !banner.empty()) {
        // Over everything, in a strip across the screen's edge, until a write succeeds.
        float px = std::max(12.0f, 40 * uilayout::canvasScale(screen, Vec2(1080, 1920)));
        // y starts at the bottom, so the strip lies along the lower edge; at reference size it is
        // 40 * 2.2 = 88 pixels high. Passing its width as fitWidth makes a long message shrink,
        // and then end in an ellipsis.
        Vec4 strip(0, 0, screen.x, px * 2.2f);
        out.quad(nullptr, Clip{}, Vec2(0, 0), Vec2(strip.z, strip.w), Vec2(0), Vec2(1),
                 Vec4(0.55f, 0.05f, 0.05f, 0.92f));
        drawText(out, *fonts, banner, strip, int(TextAlign::MiddleCenter), px, true, Vec4(1), 0,
                 Vec4(0, 0, 0, 1), Clip{}, nullptr, strip.z);
    }

    if (fonts) {
        for (char32_t cp : fonts->takeMissing()) {
            char hex[16];
            // At least four digits, more when needed: 0x41 is logged as U+0041 and 0x1F600 as
            // U+1F600.
            std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
            e.log().warning(std::string("no font has ") + hex + "; it is drawn as a box");
        }
        fonts->endFrame();
    }
    return list_;
}

}  // namespace chomp
