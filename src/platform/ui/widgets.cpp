// The UI components' fields, and what each widget does on its own.
#include <algorithm>
#include <cmath>

#include "platform/core/portable_math.hpp"
#include "platform/data/json.hpp"
#include "platform/input/input.hpp"
#include "platform/input/joystick.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/nine_slice.hpp"
#include "platform/ui/text_segment.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/utf8.hpp"

namespace chomp {

using uilayout::xfOf;

// ---- Fields ---------------------------------------------------------------------------

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("sortOrder", &Canvas::sortOrder);
}

void RectLayout::describe(TypeBuilder<RectLayout>& t) {
    t.field("anchorMin", &RectLayout::anchorMin)
        .field("anchorMax", &RectLayout::anchorMax)
        .field("pivot", &RectLayout::pivot)
        .field("anchoredPosition", &RectLayout::anchoredPosition)
        .field("sizeDelta", &RectLayout::sizeDelta);
}

void LayoutGroup::describe(TypeBuilder<LayoutGroup>& t) {
    t.field("vertical", &LayoutGroup::vertical)
        .field("spacing", &LayoutGroup::spacing)
        .field("padding", &LayoutGroup::padding)
        .field("expandCross", &LayoutGroup::expandCross)
        .field("fitContent", &LayoutGroup::fitContent);
}

void Text::describe(TypeBuilder<Text>& t) {
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold)
        .field("outline", &Text::outline)
        .field("outlineColor", &Text::outlineColor)
        .field("shrinkToFit", &Text::shrinkToFit);
}

void Image::describe(TypeBuilder<Image>& t) {
    // The loaded picture and its border are not listed: picture() derives them from sprite.
    t.field("sprite", &Image::sprite)
        .field("sliceScale", &Image::sliceScale)
        .field("color", &Image::color)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount)
        .field("raycastTarget", &Image::raycastTarget);
}

void Button::describe(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("pressedTint", &Button::pressedTint)
        .field("disabledTint", &Button::disabledTint);
}

void InputField::describe(TypeBuilder<InputField>& t) {
    // The caret, the selection anchor and the focus are left out, being state of the running
    // field.
    t.field("text", &InputField::text)
        .field("characterLimit", &InputField::characterLimit)
        .field("maxWidth", &InputField::maxWidth)
        .field("onEndEdit", &InputField::onEndEdit)
        .field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder);
}

void ScrollView::describe(TypeBuilder<ScrollView>& t) {
    t.field("horizontal", &ScrollView::horizontal)
        .field("vertical", &ScrollView::vertical)
        .field("elasticity", &ScrollView::elasticity)
        .field("inertia", &ScrollView::inertia)
        .field("decelerationRate", &ScrollView::decelerationRate)
        .field("content", &ScrollView::content)
        .field("clipContent", &ScrollView::clipContent);
}

void Text3D::describe(TypeBuilder<Text3D>& t) {
    t.field("text", &Text3D::text)
        .field("fontSize", &Text3D::fontSize)
        .field("color", &Text3D::color)
        .field("offset", &Text3D::offset)
        .field("bold", &Text3D::bold)
        .field("outline", &Text3D::outline)
        .field("outlineColor", &Text3D::outlineColor)
        .field("maxWidth", &Text3D::maxWidth);
}

void registerUiComponents(ComponentRegistry& r) {
    r.add<Canvas>();
    r.add<RectLayout>();
    r.add<LayoutGroup>();
    r.add<Text>();
    r.add<Image>();
    r.add<Button>();
    r.add<InputField>();
    r.add<ScrollView>();
    r.add<Text3D>();
    r.add<ScaleTween>();
    r.add<BackKey>();
    // The input components may have been registered before this call. Joystick stands for the
    // whole set, so they are added only when it is absent.
    if (!r.find(Joystick::kTypeName)) registerInputComponents(r);
}

GameObject* createUiNode(Engine& e, const char* name, GameObject* parent, Vec2 anchorMin,
                         Vec2 anchorMax, Vec2 pos, Vec2 size) {
    // The pivot is not a parameter here and keeps the value a new RectLayout starts with.
    GameObject* o = e.createObject(name, parent);
    auto* r = o->addComponent<RectLayout>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
}

Vec2 uiScreenSize(const Engine& e) {
    // A size counts only when both sides are positive. The UI system is asked first, then the
    // input system, and the fixed portrait size keeps layout working before either has one.
    if (auto* ui = e.system<UiSystem>(); ui && ui->screenSize().x > 0 && ui->screenSize().y > 0)
        return ui->screenSize();
    if (auto* in = e.system<InputSystem>(); in && in->screenSize().x > 0 && in->screenSize().y > 0)
        return in->screenSize();
    return {1080, 1920};
}

Vec4 RectLayout::screenRect() const {
    return xfOf(gameObject(), uiScreenSize(engine())).screenRect();
}

// ---- Image ----------------------------------------------------------------------------

PicturePtr Image::picture() {
    // The path is compared on each call because sprite is a public field that can change without
    // setSprite. A failed load is remembered too, so a missing picture is tried and warned about
    // once per path, not on each draw.
    if (loaded_ && loadedPath_ == sprite.path) return picture_;
    loaded_ = true;
    loadedPath_ = sprite.path;
    picture_ = nullptr;
    // Cleared before loading, so an empty path or a failed load does not keep the slice border of
    // the previous picture.
    border_ = Vec4(0);
    if (sprite.path.empty()) return nullptr;
    std::string why;
    picture_ = loadPicture(engine().assetsDir(), sprite.path, &why);
    if (!picture_)
        log().warning("no picture \"" + sprite.path + "\" (" + why +
                      "); drawing a plain rectangle");
    if (picture_) border_ = loadSliceBorder(engine().assetsDir(), sprite.path, *picture_, log());
    return picture_;
}

Vec4 Image::sliceBorder() {
    // Called for its side effect: it brings border_ up to date with the current path.
    picture();
    return border_;
}

void Image::setSprite(const std::string& resourcePath) {
    sprite.path = resourcePath;
    // Loads at once, so a bad path is logged here and not at the first draw.
    picture();
}

// ---- Buttons and their actions --------------------------------------------------------

bool ActionBinding::invoke(Log& log) const {
    // The target, component and action are looked up afresh on each call, because the object may
    // have gone or lost the component since the binding was made. Each failed lookup is logged and
    // returns false.
    GameObject* o = target.get();
    std::string what = "button action \"" + component + "." + action + "\": ";
    if (!o) {
        log.error(what + "its target object is gone");
        return false;
    }
    Component* c = o->getComponent(component);
    if (!c) {
        log.error(what + "no " + component + " on \"" + o->path() + "\"");
        return false;
    }
    if (!c->type().invoke(*c, action, argument ? &*argument : nullptr)) {
        log.error(what + component + " has no such action");
        return false;
    }
    return true;
}

void FieldCodec<ActionBinding>::save(const ActionBinding& v, Json& out) {
    out = Json::object();
    fieldjson::savePath(v.target.get(), out["target"]);
    out["component"] = v.component;
    out["action"] = v.action;
    // Written only when there is one; load reads a missing "arg" and a null one alike as no
    // argument.
    if (v.argument) out["arg"] = *v.argument;
}

void FieldCodec<ActionBinding>::load(ActionBinding& v, const Json& j, LoadContext& c) {
    // The checks below rely on fail not returning: type, for one, is dereferenced right after its
    // null check.
    if (!j.is_object())
        c.fail("expected an action {\"target\", \"component\", \"action\", \"arg\"}");
    // Unknown keys are refused, so a misspelled "arg" is reported instead of quietly losing the
    // argument.
    for (auto& [key, val] : j.items())
        if (key != "target" && key != "component" && key != "action" && key != "arg")
            c.fail("unknown key \"" + key + "\" in an action");
    // Filled in aside and moved into v at the end, so a failed load leaves v as it was.
    ActionBinding out;
    if (!j.contains("target") || !j["target"].is_string())
        c.fail("action needs a \"target\" object path");
    std::string path = j["target"].get<std::string>();
    GameObject* o = c.findPath(path);
    if (!o) c.fail("no object at path \"" + path + "\"");
    out.target = o;
    if (!j.contains("component") || !j["component"].is_string())
        c.fail("action needs a \"component\"");
    out.component = j["component"].get<std::string>();
    const ComponentType* type = registry().find(out.component);
    if (!type) c.fail("unknown component \"" + out.component + "\" in an action");
    if (!j.contains("action") || !j["action"].is_string())
        c.fail("action needs an \"action\" name");
    out.action = j["action"].get<std::string>();
    // The action name is checked against the registered type, so a wrong one shows up on loading
    // and not at the first click. Whether the target object carries that component is left to
    // invoke.
    if (!type->actions.count(out.action))
        c.fail("component " + out.component + " has no action \"" + out.action + "\"");
    if (j.contains("arg") && !j["arg"].is_null()) {
        int a = 0;
        FieldCodec<int>::load(a, j["arg"], c);
        out.argument = a;
    }
    v = std::move(out);
}

void FieldCodec<ActionBinding>::copy(ActionBinding& d, const ActionBinding& s,
                                     const RemapTable& r) {
    // The plain assignment still points at the source's target; the next line passes that
    // reference through the remap table, so a copied button can act on the copied object.
    d = s;
    FieldCodec<ObjectRef>::copy(d.target, s.target, r);
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // The system-wide hook runs before the button's own bindings, and runs even when there are
    // none.
    if (UiSystem* ui = engine().system<UiSystem>(); ui && ui->onButtonClick)
        ui->onButtonClick(*this);
    auto bindings = onClick;  // a handler may change the list
    for (auto& b : bindings) engine().guarded("button", [&] { b.invoke(log()); });
}

Color Button::tint() const {
    // Disabled wins over pressed, so a button switched off while held down shows the disabled tint
    // at once.
    if (!interactable) return disabledTint;
    if (pressed_) return pressedTint;
    return {1, 1, 1, 1};
}

// ---- Input field ----------------------------------------------------------------------

std::string InputField::selectedText() const {
    size_t a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    // text may have been shortened from outside since the caret was set. With b held to the size,
    // a < b also proves that a is a valid start for substr.
    b = std::min(b, text.size());
    return a < b ? text.substr(a, b - a) : std::string();
}

void InputField::clampCaret() {
    // Both are byte offsets into text, which other code can assign directly. Flooring to a
    // grapheme start keeps later cuts from splitting a character or running past the end.
    caret_ = graphemes::floor(text, std::min(caret_, text.size()));
    anchor_ = graphemes::floor(text, std::min(anchor_, text.size()));
}

void InputField::eraseSelection() {
    clampCaret();
    // The anchor may lie on either side of the caret. Without a selection a equals b and nothing
    // is erased.
    size_t a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    text.erase(a, b - a);
    caret_ = anchor_ = a;
}

void InputField::insert(const std::string& utf8Text) {
    // The insertion replaces the selection. When nothing is left of it after cleaning or after the
    // limit, the method returns before touching text, so the selected text survives.
    clampCaret();
    std::string clean = utf8::cleanLine(utf8Text);
    if (clean.empty()) return;
    size_t a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    std::string before = text.substr(0, a), after = text.substr(b);
    if (characterLimit > 0) {
        // The most whole characters of the insertion that keep the text within the limit
        // (a mark joining the character before it adds none).
        auto cuts = graphemes::bounds(clean);
        size_t lo = 0, hi = cuts.size() - 1;
        while (lo < hi) {
            // Rounding up matters: with hi = lo + 1, rounding down would give mid = lo and loop
            // forever. For "abc", an insertion of "wxyz" and a limit of 5, mid = 2 fits (5), mid =
            // 3 does not (6), and "wx" is kept.
            size_t mid = (lo + hi + 1) / 2;
            if (graphemes::count(before + clean.substr(0, cuts[mid]) + after) <=
                size_t(characterLimit))
                lo = mid;
            else
                hi = mid - 1;
        }
        clean.resize(cuts[lo]);
        if (clean.empty()) return;
    }
    text = before + clean + after;
    caret_ = anchor_ = a + clean.size();
}

void InputField::refreshLabels() {
    if (Text* t = textComponent.get()) t->text = text;
    // The placeholder shows only while text is empty. setEnabled is called on a change alone,
    // since edit comes through here on each call.
    if (Text* p = placeholder.get(); p && p->enabled() != text.empty()) p->setEnabled(text.empty());
}

void InputField::focus() {
    focused_ = true;
    caret_ = anchor_ = text.size();
}

void InputField::blur() {
    bool was = focused_;
    // Cleared before the handlers run, so a handler that calls blur again returns at the check
    // below and does not fire onEndEdit twice.
    focused_ = false;
    // Drops the selection but leaves the caret where it was.
    anchor_ = caret_ = std::min(caret_, text.size());
    if (!was) return;
    auto bindings = onEndEdit;  // a handler may change the list
    for (auto& b : bindings) engine().guarded("input field", [&] { b.invoke(log()); });
}

void InputField::onSwitchOff() {
    // Switched off with its object (a scene closing): the handlers' objects may be going too.
    focused_ = false;
    anchor_ = caret_ = std::min(caret_, text.size());
}

void InputField::edit(InputSystem& in) {
    // The order of the steps below decides what happens when several keys arrive in one frame:
    // typed text, caret moves, copy and cut, paste, deletion, and leaving the field last.
    clampCaret();
    // Typed text first: within one frame it came before the keys that follow it.
    if (!in.textTyped().empty()) insert(in.textTyped());
    bool shift = in.keyHeld(Key::Shift);
    // Taken after the typed text, because insert moves the caret and ends the selection.
    bool selection = caret_ != anchor_;
    size_t lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
    // With Shift held the anchor stays put, so the selection grows or shrinks with the caret.
    auto moveTo = [&](size_t p) {
        caret_ = p;
        if (!shift) anchor_ = p;
    };
    if (in.keyPressed(Key::SelectAll)) {
        anchor_ = 0;
        caret_ = text.size();
    }
    // Without Shift, an arrow key collapses a selection to its edge instead of stepping. With the
    // anchor at 1 and the caret at 4 in "hello", Left puts both at 1; Shift+Left moves the caret
    // to 3 and keeps the anchor.
    if (in.keyPressed(Key::Left)) moveTo(selection && !shift ? lo : graphemes::prev(text, caret_));
    if (in.keyPressed(Key::Right)) moveTo(selection && !shift ? hi : graphemes::next(text, caret_));
    if (in.keyPressed(Key::Home)) moveTo(0);
    if (in.keyPressed(Key::End)) moveTo(text.size());
    if ((in.keyPressed(Key::Copy) || in.keyPressed(Key::Cut)) && caret_ != anchor_) {
        // The copy is made before Cut erases, since selectedText reads from text.
        in.clipboard = selectedText();
        in.clipboardWritten = true;
        if (in.keyPressed(Key::Cut)) eraseSelection();
    }
    if (in.keyPressed(Key::Paste)) insert(in.clipboard);
    if (in.keyPressed(Key::Backspace)) {
        // With no selection, the character before the caret is selected first, so both cases go
        // through eraseSelection. Delete does the same with the character after it.
        if (caret_ == anchor_) anchor_ = graphemes::prev(text, caret_);
        eraseSelection();
    }
    if (in.keyPressed(Key::Delete)) {
        if (caret_ == anchor_) anchor_ = graphemes::next(text, caret_);
        eraseSelection();
    }
    // Back closes the keyboard, nothing more, unless an overlay over the field took it.
    bool back = in.backPressed();
    // Taken before blur, which runs the onEndEdit handlers.
    if (back) in.takeBack();
    if (in.keyPressed(Key::Enter) || back) blur();
    // Comes after blur because a handler may have changed text.
    refreshLabels();
}

// ---- Scroll view ----------------------------------------------------------------------

namespace {
// Turns a distance past the end into a smaller one that approaches viewSize but never reaches it,
// with the sign kept. For a view of 1000, pulling 100 too far shows about 52 and pulling 1000
// shows about 355.
float rubber(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize *
           (over < 0 ? -1.0f : 1.0f);
}
constexpr float kPixelEps = 1e-3f;  // a thousandth of a pixel: at the end, exactly
}  // namespace

// Factor from screen pixels to the units of anchoredPosition, which are scaled by the content's
// parent: at a scale of 2, one pixel is 0.5 units. A missing parent or a zero scale gives 1,
// avoiding a division by zero.
Vec2 ScrollView::unitsPerPixel() const {
    GameObject* c = content.get();
    if (!c || !c->parent()) return Vec2(1);
    Vec2 s = xfOf(*c->parent(), uiScreenSize(engine())).scale;
    return {s.x != 0 ? 1 / s.x : 1, s.y != 0 ? 1 / s.y : 1};
}

// 0 when the starting edges of content and view meet, 1 when their far edges do. A view of 400 at
// 0 with content of 1000 at -150 hides 600 and gives 150 / 600 = 0.25. Content pulled past an end
// gives values outside 0 to 1.
float ScrollView::normalized(int axis) const {
    GameObject* c = content.get();
    if (!c) return 0;
    Vec2 screen = uiScreenSize(engine());
    Vec4 v = xfOf(gameObject(), screen).screenRect(), r = xfOf(*c, screen).screenRect();
    float vmin = v[axis], vsize = v[axis + 2], cmin = r[axis], csize = r[axis + 2];
    float hidden = csize - vsize;
    // Content that fits has no range to divide by, so the answer is just which side it has been
    // pushed to.
    if (hidden <= kPixelEps) return vmin > cmin + kPixelEps ? 1.0f : 0.0f;
    // Rounding in the layout could leave the ends a hair off; snapping lets callers compare with 0
    // and 1 exactly.
    if (std::fabs(vmin - cmin) < kPixelEps) return 0;
    if (std::fabs((vmin + vsize) - (cmin + csize)) < kPixelEps) return 1;
    return (vmin - cmin) / hidden;
}

void ScrollView::setNormalized(int axis, float value) {
    GameObject* c = content.get();
    RectLayout* rl = c ? c->getComponent<RectLayout>() : nullptr;
    if (!rl) return;
    Vec2 screen = uiScreenSize(engine());
    Vec4 v = xfOf(gameObject(), screen).screenRect(), r = xfOf(*c, screen).screenRect();
    float hidden = r[axis + 2] - v[axis + 2];
    // The inverse of normalized: 0.25 with 600 hidden puts the content's start 150 pixels before
    // the view's. The value is not clamped, so one outside 0 to 1 places the content past its end.
    float wantMin = v[axis] - value * hidden;
    rl->anchoredPosition[axis] += (wantMin - r[axis]) * unitsPerPixel()[axis];
    // Left over speed would carry the content away from the position just set.
    velocity_[axis] = 0;
}

float ScrollView::horizontalNormalizedPosition() const {
    return normalized(0);
}
void ScrollView::setHorizontalNormalizedPosition(float v) {
    setNormalized(0, v);
}
float ScrollView::verticalNormalizedPosition() const {
    return normalized(1);
}
void ScrollView::setVerticalNormalizedPosition(float v) {
    setNormalized(1, v);
}

// The correction, in layout units, that would bring the content back within its limits once moved
// by shift. It is zero on an axis that is in bounds or does not scroll. Nothing is moved here;
// drag and step decide how to apply it.
Vec2 ScrollView::outOfBounds(Vec2 shift) const {
    Vec2 out(0);
    GameObject* c = content.get();
    if (!c) return out;
    Vec2 screen = uiScreenSize(engine());
    Vec4 v = xfOf(gameObject(), screen).screenRect(), r = xfOf(*c, screen).screenRect();
    Vec2 upp = unitsPerPixel();
    const RectLayout* rl = c->getComponent<RectLayout>();
    Vec2 pivot = rl ? rl->pivot : Vec2(0.5f);
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        // The rectangles are in pixels while shift is in layout units, hence the division; the
        // result is turned back into units at the end.
        float cmin = r[axis] + shift[axis] / upp[axis], csize = r[axis + 2];
        float cmax = cmin + csize, vmin = v[axis], vmax = v[axis] + v[axis + 2];
        if (csize < v[axis + 2]) {  // smaller than the view: it rests where its pivot says
            // The edges are widened to the size of the view, shared out by the pivot. A content of
            // 100 in a view of 400 with pivot 0.5 gets 150 on each side, so it counts as in bounds
            // only when centred.
            float extra = v[axis + 2] - csize;
            cmin -= extra * pivot[axis];
            cmax += extra * (1 - pivot[axis]);
        }
        float off = 0;
        if (cmin > vmin + kPixelEps)
            off = vmin - cmin;
        else if (cmax < vmax - kPixelEps)
            off = vmax - cmax;
        out[axis] = off * upp[axis];
    }
    return out;
}

void ScrollView::beginDrag(Vec2 p) {
    RectLayout* rl = content.get() ? content->getComponent<RectLayout>() : nullptr;
    if (!rl) return;
    dragging_ = true;
    pointerStart_ = p;
    // drag measures from these two starting points and not from the last move, so rounding does
    // not add up and the content stays under the finger.
    contentStart_ = rl->anchoredPosition;
    // Touching a list that is still coasting stops it.
    velocity_ = Vec2(0);
}

void ScrollView::drag(Vec2 p) {
    RectLayout* rl = content.get() ? content->getComponent<RectLayout>() : nullptr;
    if (!dragging_ || !rl) return;
    Vec2 upp = unitsPerPixel();
    Vec2 d = (p - pointerStart_) * upp;
    Vec2 cur = rl->anchoredPosition, pos = cur;
    if (horizontal) pos.x = contentStart_.x + d.x;
    if (vertical) pos.y = contentStart_.y + d.y;
    // outOfBounds measures the content where it now stands, so it is given the planned move and
    // not the new position.
    Vec2 off = outOfBounds(pos - cur);
    // Puts the content exactly at its limit; with elasticity, a reduced part of the overshoot is
    // then given back. off points inward, so subtracting the rubber value pushes outward again.
    pos += off;
    if (elasticity > 0) {
        Vec4 v = xfOf(gameObject(), uiScreenSize(engine())).screenRect();
        Vec2 viewUnits = Vec2(v.z, v.w) * upp;
        for (int axis = 0; axis < 2; ++axis)
            if (off[axis] != 0) pos[axis] -= rubber(off[axis], viewUnits[axis]);
    }
    rl->anchoredPosition = pos;
}

void ScrollView::endDrag() {
    // velocity_ is kept, so step carries the content on from the speed of the drag.
    dragging_ = false;
}

void ScrollView::step(float dt) {
    RectLayout* rl = content.get() ? content->getComponent<RectLayout>() : nullptr;
    if (!rl || dt <= 0) return;
    Vec2 pos = rl->anchoredPosition;
    if (!dragging_) {
        // Measured before this step's move; it tells whether the content has to spring back or may
        // coast.
        Vec2 off = outOfBounds(Vec2(0));
        if (off != Vec2(0) || velocity_ != Vec2(0)) {
            for (int axis = 0; axis < 2; ++axis) {
                if (axis == 0 ? !horizontal : !vertical) {
                    velocity_[axis] = 0;
                    continue;
                }
                if (elasticity > 0 && off[axis] != 0) {
                    float v = velocity_[axis], goal = pos[axis] + off[axis];
                    // smoothDamp updates v as well as returning the position, so the speed is
                    // stored and carried into the next step.
                    pos[axis] = smoothDamp(pos[axis], goal, v, elasticity, dt);
                    // Lands on the end exactly instead of creeping toward it.
                    if (std::fabs(goal - pos[axis]) < 0.01f) {
                        pos[axis] = goal;
                        v = 0;
                    }
                    velocity_[axis] = v;
                } else if (inertia) {
                    // decelerationRate is the share of speed left after one second, and raising it
                    // to dt makes the slowdown independent of the frame rate. At a rate of 0.25,
                    // half a second takes 1000 units per second down to 500.
                    velocity_[axis] *= portable::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
                    // The decay alone would never reach zero, so below one unit per second the
                    // content stops.
                    if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
                    pos[axis] += velocity_[axis] * dt;
                } else {
                    velocity_[axis] = 0;
                }
            }
            // Without elasticity nothing may show past the end, so the move is cut back to the
            // limit in the same step.
            if (elasticity <= 0) pos += outOfBounds(pos - rl->anchoredPosition);
            rl->anchoredPosition = pos;
        }
    } else if (inertia && hasPrev_) {
        // Speed of the drag since the last step. hasPrev_ guards the first step, when there is no
        // earlier position to compare with.
        Vec2 fresh = (pos - prevPosition_) / dt;
        // Blending evens out jerky pointer moves: at dt = 0.02 a fifth of the new speed is taken
        // in, and from dt = 0.1 all of it.
        velocity_ = glm::mix(velocity_, fresh, std::min(1.0f, dt * 10));
    }
    // Recorded while not dragging too, so the first step of a drag compares with a recent
    // position.
    prevPosition_ = rl->anchoredPosition;
    hasPrev_ = true;
}

void ScrollView::onSwitchOff() {
    dragging_ = false;
    velocity_ = Vec2(0);
    // The content may be moved while the view is off; comparing with the old position would then
    // look like a sudden fling.
    hasPrev_ = false;
}

// ---- Tweens ---------------------------------------------------------------------------

void Tween::scaleTo(GameObject* obj, Vec3 target, float duration) {
    if (!obj) return;
    auto* t = obj->getComponent<ScaleTween>();
    // One ScaleTween is reused per object, so a new call replaces a running tween and the two
    // never fight over the scale.
    if (!t) t = obj->addComponent<ScaleTween>();
    t->start(target, duration);
}

void ScaleTween::start(Vec3 target, float duration) {
    // Starts from the present scale, so replacing a tween halfway causes no jump.
    from_ = gameObject().localScale();
    to_ = target;
    start_ = time().time;
    end_ = start_ + std::max(0.0f, duration);
    // A zero or negative duration sets the target at once and leaves nothing to run in onFrame.
    running_ = duration > 0;
    if (!running_) gameObject().setLocalScale(target);
}

void ScaleTween::onFrame() {
    if (!running_) return;
    double now = time().time;
    // A microsecond of slack: frame times summed in floating point land a hair short.
    if (now >= end_ - 1e-6) {
        // Sets the target itself, not an interpolated value, so the final scale is exact.
        gameObject().setLocalScale(to_);
        running_ = false;
        return;
    }
    float u = float((now - start_) / (end_ - start_));
    u = std::clamp(u, 0.0f, 1.0f);
    // Fast at first, then slowing: halfway through the time, u = 0.5 gives e = 0.75.
    float e = 1 - (1 - u) * (1 - u);  // ease out
    gameObject().setLocalScale(glm::mix(from_, to_, e));
}

}  // namespace chomp
