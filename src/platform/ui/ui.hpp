#pragma once
// User-interface components. A Canvas root scales its children from a reference resolution
// of 1080 x 1920 portrait. Every UI object carries a RectLayout (anchors, pivot, offsets) and
// widgets draw in hierarchy order (later siblings on top).
//
// Scaling: one reference pixel is min(screenW / 1080, screenH / 1920) screen pixels, so the
// whole reference screen always fits; on a screen of another shape the canvas is that much
// wider or taller than 1080 x 1920 and stretched anchors take up the difference.
// Objects switched off (or widgets disabled) are neither drawn nor hit. Under a canvas, an
// object without a RectLayout fills its parent. Of the transform, UI objects use the local
// scale (x, y, around the pivot, passed on to children) and ignore position and rotation.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/render/draw_list.hpp"

namespace chomp {

class FontSet;

class Canvas : public Component {
    CHOMP_COMPONENT(Canvas, "Canvas")
public:
    Vec2 referenceResolution{1080, 1920};
    int sortOrder = 0;
    static void describe(TypeBuilder<Canvas>& t);
};

// Position and size of a UI object in its parent's rectangle. anchorMin/anchorMax are
// fractions of the parent's rectangle; offsetMin/offsetMax are reference pixels from the
// anchors; pivot is the fraction of this rectangle that the position refers to.
class RectLayout : public Component {
    CHOMP_COMPONENT(RectLayout, "RectLayout")
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100, 100};
    static void describe(TypeBuilder<RectLayout>& t);
    // The computed rectangle in screen pixels (origin bottom left): x, y, w, h, for the
    // screen the UI last laid out (the input's screen size before any).
    Vec4 screenRect() const;
};

// Places its switched-on children one after another, from the top (vertical) or from the
// left, instead of by their anchors: each child keeps its sizeDelta along the axis and, with
// expandCross, fills the cross axis (else it is centred on it). With fitContent this
// object's own sizeDelta along the axis follows the children (for scroll view contents;
// anchors of this object should not stretch on that axis).
class LayoutGroup : public Component {
    CHOMP_COMPONENT(LayoutGroup, "LayoutGroup")
public:
    bool vertical = true;
    float spacing = 0;
    Vec4 padding{0};  // left, right, top, bottom
    bool expandCross = true;
    bool fitContent = false;
    static void describe(TypeBuilder<LayoutGroup>& t);
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
    CHOMP_COMPONENT(Text, "Text")
public:
    std::string text;
    float fontSize = 48;  // reference pixels
    Color color{1, 1, 1, 1};
    int alignment = int(TextAlign::MiddleCenter);
    bool bold = false;
    float outline = 0;  // outline width in reference pixels, 0 for none
    Color outlineColor{0, 0, 0, 1};
    bool shrinkToFit = false;  // smaller letters where the widest line is wider than the rectangle
    // Lines break at "\n" only; text beyond the rectangle is not cut.
    static void describe(TypeBuilder<Text>& t);
};

// Horizontal fills from the left, vertical from the bottom, radial clockwise from the top.
enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };

// A picture with a border (written beside it as PATH.slice.json, {"border": [left, right,
// top, bottom]} in picture pixels) draws as nine slices: the corners keep their size, the
// edges stretch one way, the middle both, so rounded ends stay sharp at any size. The border
// takes sliceScale reference pixels per picture pixel, less where the rectangle is too small.
class Image : public Component {
    CHOMP_COMPONENT(Image, "Image")
public:
    AssetPath sprite;  // picture by resource path; empty draws a plain rectangle
    float sliceScale = 1;
    Color color{1, 1, 1, 1};
    int fillMethod = int(FillMethod::None);
    float fillAmount = 1.0f;
    bool raycastTarget = true;
    static void describe(TypeBuilder<Image>& t);
    // Loads a picture by resource path now (what game code does at run time). A missing
    // picture logs one warning and the image draws as a plain rectangle; setting the same
    // path again costs nothing.
    void setSprite(const std::string& resourcePath);
    PicturePtr picture();  // the sprite's picture, loaded on first use; nullptr: plain
    Vec4 sliceBorder();    // the picture's border (left, right, top, bottom); 0: none

private:
    PicturePtr picture_;
    std::string loadedPath_;
    bool loaded_ = false;
    Vec4 border_{0};
};

// The handler a button calls: an operation registered on a component type, found on the
// object at `target`, with an optional integer argument.
// In data files: {"target": "Path/To/Object", "component": "gameManage",
// "action": "btnNext", "arg": 3}, "arg" optional. Loading refuses an unknown component
// type or action; at run time a missing target or component logs one error line.
struct ActionBinding {
    ObjectRef target;
    std::string component;
    std::string action;
    std::optional<int> argument;
    bool invoke(Log& log) const;
};
template <>
struct FieldCodec<ActionBinding> {
    static const char* name() { return "action"; }
    static void save(const ActionBinding& v, Json& out);
    static void load(ActionBinding& v, const Json& j, LoadContext& c);
    static void copy(ActionBinding& d, const ActionBinding& s, const RemapTable& r);
};

class Button : public Component {
    CHOMP_COMPONENT(Button, "Button")
public:
    bool interactable = true;
    std::vector<ActionBinding> onClick;
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.6f};
    static void describe(TypeBuilder<Button>& t);
    void click();  // what a tap does: calls onClick when interactable
    bool pressed() const { return pressed_; }
    // The tint drawn over this object's image and text and over everything inside it.
    Color tint() const;

private:
    friend class UiSystem;
    bool pressed_ = false;
};

// A one-line text field. A tap on it takes the focus (a tap elsewhere drops it); while
// focused it takes typed text (UTF-8), Left/Right/Home/End (with Shift: selecting),
// SelectAll, Backspace/Delete, Copy/Cut/Paste through InputSystem::clipboard, and Enter or
// Escape to finish. Carets move and erase by whole user-perceived characters (a letter with
// its marks, an emoji sequence). Bad UTF-8 and control characters typed or pasted are
// dropped. textComponent shows the text, placeholder shows while it is empty.
//
// characterLimit counts user-perceived characters, whatever their width: what is typed past
// it is cut between characters. The text is fitted where it is drawn (a Text that shrinks to
// fit draws it smaller, then scrolls it while it is edited). When editing ends (the focus
// drops: a tap elsewhere, Enter, Escape, Back) onEndEdit is called, so that what was typed
// is kept whatever is tapped next. While a field is focused the InputSystem's
// textInputActive is set: a phone opens its on-screen keyboard. Back or Escape on a focused
// field only drops the focus (the Back press is taken).
class InputField : public Component {
    CHOMP_COMPONENT(InputField, "InputField")
public:
    std::string text;
    int characterLimit = 0;  // 0: no limit; counted in user-perceived characters
    float maxWidth = 0;      // read from older scenes; the text is fitted where it is drawn
    std::vector<ActionBinding> onEndEdit;
    ComponentRef<Text> textComponent;
    ComponentRef<Text> placeholder;
    static void describe(TypeBuilder<InputField>& t);

    bool focused() const { return focused_; }
    // Caret and selection anchor as byte offsets into text (always character boundaries).
    size_t caret() const { return caret_; }
    size_t selectionAnchor() const { return anchor_; }
    std::string selectedText() const;
    // Inserts at the caret, replacing the selection, within the character limit (as many
    // whole characters of it as fit).
    void insert(const std::string& utf8);
    // Shows text in textComponent and the placeholder when empty.
    void refreshLabels();

    void onSwitchOff() override;

private:
    friend class UiSystem;
    void focus();
    void blur();
    void clampCaret();
    void eraseSelection();
    void edit(InputSystem& in);
    bool focused_ = false;
    size_t caret_ = 0, anchor_ = 0;
};

class ScrollView : public Component {
    CHOMP_COMPONENT(ScrollView, "ScrollView")
public:
    bool horizontal = true;
    bool vertical = false;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    ObjectRef content;        // the object whose children scroll
    bool clipContent = true;  // draw nothing of the content outside this object's rectangle
    static void describe(TypeBuilder<ScrollView>& t);
    // 0 at the left (or bottom), 1 at the right (or top): where the content's rectangle
    // stands against this object's rectangle. With content no larger than the view, 0 or 1.
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float v);
    Vec2 velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }

    // Dragging past an end stretches like rubber; released there, the content springs back
    // within about `elasticity` seconds (0: hard ends). Released inside, it keeps gliding with
    // its speed cut to decelerationRate per second. Disabled, it does not drag.
    void onSwitchOff() override;

private:
    friend class UiSystem;
    float normalized(int axis) const;
    void setNormalized(int axis, float v);
    // How far the content must move (content-parent units) to sit within its ends.
    Vec2 outOfBounds(Vec2 contentShift) const;
    Vec2 unitsPerPixel() const;  // content-parent units per screen pixel
    void beginDrag(Vec2 screenPos);
    void drag(Vec2 screenPos);
    void endDrag();
    void step(float dt);
    bool dragging_ = false;
    Vec2 velocity_{0};
    Vec2 pointerStart_{0};
    Vec2 contentStart_{0};
    Vec2 prevPosition_{0};
    bool hasPrev_ = false;
};

// Components on the same object as a ScrollView that want its drag events derive from this.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onBeginDrag(Vec2 /*screenPos*/) {}
    virtual void onDrag(Vec2 /*screenPos*/) {}
    virtual void onEndDrag(Vec2 /*screenPos*/) {}
};

// A label in the 3D scene that faces the camera and stays readable.
// The label is drawn at the object's position plus offset, projected through the main
// camera, centred there, at a constant size on screen (fontSize reference pixels), with an
// outline; not drawn when the point is behind the camera. Nearer labels draw on top.
class Text3D : public Component {
    CHOMP_COMPONENT(Text3D, "Text3D")
public:
    std::string text;
    float fontSize = 36;
    Color color{1, 1, 1, 1};
    Vec3 offset{0};
    bool bold = true;
    float outline = 3;  // reference pixels
    Color outlineColor{0, 0, 0, 1};
    float maxWidth = 0;  // reference pixels: a wider text is drawn smaller; 0 for no limit
    static void describe(TypeBuilder<Text3D>& t);
};

// Animates an object's scale to a target over a duration.
class Tween {
public:
    // Eases out and lands exactly on the target once `duration` seconds of game time have
    // passed. A new tween on the same object replaces the running one; a duration of 0 or
    // less sets the scale at once.
    static void scaleTo(GameObject* obj, Vec3 target, float duration);
};

// The hidden component that carries a running tween (added by Tween::scaleTo).
class ScaleTween : public Component {
    CHOMP_COMPONENT(ScaleTween, "ScaleTween")
public:
    bool running() const { return running_; }
    void start(Vec3 target, float duration);
    void onFrame() override;

private:
    bool running_ = false;
    Vec3 from_{1}, to_{1};
    double start_ = 0, end_ = 0;
};

// Lays out every canvas, routes the first touch to buttons, input fields and scroll views
// (in onFrameBegin, after the InputSystem), and builds what the renderer draws.
//
// Add it after the InputSystem. Touches: the topmost widget under the finger wins (images
// that are raycast targets, buttons, input fields and scroll views are hit; text is not);
// the press goes to the nearest button at or above it, the focus to the nearest input
// field, and a drag (once the finger moves 10 reference pixels) to the nearest enabled
// scroll view or drag handler (a handler beside a disabled scroll view takes none), which
// cancels the press. A button clicks when the finger
// leaves it again over the same button.
class UiSystem : public EngineSystem {
public:
    UiSystem();
    ~UiSystem() override;
    void onFrameBegin(Engine& e) override;
    // Everything the UI draws this frame for a screen of that size: 3D text labels first
    // (projected through the camera tagged "MainCamera", or the first camera), then canvases
    // by sortOrder, then joysticks.
    const UiDrawList& buildDrawList(Engine& e, Vec2 screenSize);

    // Fonts are looked for in assets/fonts, then in the usual system folders of DejaVu
    // Sans; tests may give other candidates (regular font files; "-Bold" is tried beside).
    void setFontCandidates(std::vector<std::string> regularFiles);
    bool fontLoaded(Engine& e);
    // Width in screen pixels of one line of text (for tests and layout).
    float measureLine(Engine& e, const std::string& utf8, float pixelSize, bool bold);
    InputField* focusedField() const { return focused_.get(); }
    // The input field a touch at `p` (screen pixels, as touches are) would focus, laid out as
    // the last frame was, and its box on screen; for a page that must act on the touch
    // before the next frame sees it.
    InputField* fieldAt(Engine& e, Vec2 p, Vec4* box = nullptr);
    // Moving through a screen's buttons with a game controller or the arrow keys: the
    // button (or text field) in focus, shown with a ring once a pad or arrow key was used;
    // null when none. The pad and arrows move it while nothing on the screen steers (no
    // on-screen joystick in a running match).
    GameObject* navigationFocus() const { return navShown_ ? navTarget_.get() : nullptr; }
    // Called for every button press that goes through (a tap, the pad, a script), before the
    // button's actions: the program plays its click here.
    std::function<void(Button&)> onButtonClick;
    // A line drawn over everything at the top left (the window's frame-time display); empty
    // for none.
    void setOverlayText(std::string text) { overlay_ = std::move(text); }
    Vec2 screenSize() const { return screen_; }

private:
    struct Impl;
    FontSet* fonts(Engine& e);
    void routeTouch(Engine& e, InputSystem& in);
    void navigate(Engine& e, InputSystem& in);
    UiDrawList list_;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<FontSet> fonts_;
    bool fontsTried_ = false;
    std::vector<std::string> fontCandidates_;
    ComponentRef<InputField> focused_;
    ObjectRef navTarget_;
    bool navShown_ = false;
    bool stickArmed_ = true;  // the stick came back near the centre since its last flick
    Vec2 screen_{0};
    std::string overlay_;
    double nextSaveRetry_ = 0;
};

// The banner shown while the store keeps writes it could not save ("Progress can't be
// saved: the disk is full"), or empty.
std::string savingBanner(Engine& e);

// The screen the UI lays out for: the UiSystem's last, else the input's, else 1080 x 1920.
Vec2 uiScreenSize(const Engine& e);

// A new object under `parent` (a root when null) with a RectLayout of those anchors,
// position and size: what code that builds a screen starts each node with.
GameObject* createUiNode(Engine& e, const char* name, GameObject* parent, Vec2 anchorMin,
                         Vec2 anchorMax, Vec2 pos, Vec2 size);

void registerUiComponents(ComponentRegistry& r);

}  // namespace chomp
