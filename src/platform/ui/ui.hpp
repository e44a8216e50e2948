#pragma once
// User-interface components. A Canvas root scales its children from a reference resolution
// of 1080 x 1920 portrait. Every UI object carries a RectLayout (anchors, pivot, offsets) and
// widgets draw in hierarchy order (later siblings on top).
#include <optional>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/render/draw_list.hpp"

namespace chomp {

class Canvas : public Component {
    CHOMP_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1080, 1920};
    int sortOrder = 0;
    static void describe(TypeBuilder<Canvas>& t);
};

// Position and size of a UI object in its parent's rectangle. anchorMin/anchorMax are
// fractions of the parent's rectangle; offsetMin/offsetMax are reference pixels from the
// anchors; pivot is the fraction of this rectangle that the position refers to.
class RectLayout : public Component {
    CHOMP_COMPONENT(RectLayout)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100, 100};
    static void describe(TypeBuilder<RectLayout>& t);
    // The computed rectangle in screen pixels (origin bottom left): x, y, w, h.
    Vec4 screenRect() const;
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter,
                       MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Component {
    CHOMP_COMPONENT(Text)
public:
    std::string text;
    float fontSize = 48;  // reference pixels
    Color color{1, 1, 1, 1};
    int alignment = int(TextAlign::MiddleCenter);
    bool bold = false;
    float outline = 0;  // outline width in reference pixels, 0 for none
    Color outlineColor{0, 0, 0, 1};
    static void describe(TypeBuilder<Text>& t);
};

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };

class Image : public Component {
    CHOMP_COMPONENT(Image)
public:
    AssetPath sprite;  // picture by resource path; empty draws a plain rectangle
    Color color{1, 1, 1, 1};
    int fillMethod = int(FillMethod::None);
    float fillAmount = 1.0f;
    bool raycastTarget = true;
    static void describe(TypeBuilder<Image>& t);
    // Loads a picture by resource path now (what game code does at run time).
    void setSprite(const std::string& resourcePath);
};

// The handler a button calls: an operation registered on a component type, found on the
// object at `target`, with an optional integer argument.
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
    static Json save(const ActionBinding& v);
    static void load(ActionBinding& v, const Json& j, LoadContext& c);
    static void copy(ActionBinding& d, const ActionBinding& s, const RemapTable& r);
};

class Button : public Component {
    CHOMP_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<ActionBinding> onClick;
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.6f};
    static void describe(TypeBuilder<Button>& t);
    void click();  // what a tap does: calls onClick when interactable
    bool pressed() const { return pressed_; }

private:
    friend class UiSystem;
    bool pressed_ = false;
};

class InputField : public Component {
    CHOMP_COMPONENT(InputField)
public:
    std::string text;
    int characterLimit = 0;  // 0: no limit; counted in characters, not bytes
    ComponentRef<Text> textComponent;
    ComponentRef<Text> placeholder;
    static void describe(TypeBuilder<InputField>& t);
};

class ScrollView : public Component {
    CHOMP_COMPONENT(ScrollView)
public:
    bool horizontal = true;
    bool vertical = false;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    ObjectRef content;  // the object whose children scroll
    static void describe(TypeBuilder<ScrollView>& t);
    // 0 at the left (or bottom), 1 at the right (or top).
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float v);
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
class Text3D : public Component {
    CHOMP_COMPONENT(Text3D)
public:
    std::string text;
    float fontSize = 36;
    Color color{1, 1, 1, 1};
    Vec3 offset{0};
    static void describe(TypeBuilder<Text3D>& t);
};

// Animates an object's scale to a target over a duration.
class Tween {
public:
    static void scaleTo(GameObject* obj, Vec3 target, float duration);
};

// Lays out every canvas, routes the first touch to buttons, input fields and scroll views
// (in onFrameBegin, after the InputSystem), and builds what the renderer draws.
class UiSystem : public EngineSystem {
public:
    void onFrameBegin(Engine& e) override;
    // Everything the UI draws this frame for a screen of that size: 3D text labels first
    // (projected through the camera tagged "MainCamera", or the first camera), then canvases.
    const UiDrawList& buildDrawList(Engine& e, Vec2 screenSize);

private:
    UiDrawList list_;
};

void registerUiComponents(ComponentRegistry& r);

}  // namespace chomp
