#pragma once
// Rectangle arithmetic of the UI, shared by layout, hit-testing, scroll views and drawing.
#include "platform/ui/ui.hpp"

namespace chomp::uilayout {

// Maps an object's local coordinates (reference pixels, origin at its pivot) to the screen.
struct Xf {
    Vec2 scale{1};
    Vec2 offset{0};
    Vec2 min{0}, max{0};  // the object's rectangle in its local coordinates
    Vec2 toScreen(Vec2 local) const { return offset + scale * local; }
    Vec2 size() const { return max - min; }
    Vec4 screenRect() const {
        Vec2 a = toScreen(min), b = toScreen(max);
        Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
};

float canvasScale(Vec2 screen, Vec2 reference);
// The whole screen as the rectangle of a root canvas.
Xf canvasXf(Vec2 screen, const Canvas* canvas);

// A layout group's running position over the siblings placed so far.
struct GroupCursor {
    float along = 0;
    int placed = 0;
};

// Where `child` goes inside `parent` (placed by pxf; nullptr for the bare screen). Applies
// the child's own layout group's fitContent first, since its size depends on it.
Xf childXf(const Xf& pxf, const GameObject* parent, const GameObject& child, GroupCursor& cur);

// On demand, for any object: the chain from its root canvas (or from the screen when it is
// under none) down to it.
Xf xfOf(const GameObject& obj, Vec2 screen);

bool contains(const Vec4& r, Vec2 p);
Vec4 intersect(const Vec4& a, const Vec4& b);

}  // namespace chomp::uilayout
