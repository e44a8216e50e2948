/*
 * Colours a name label once when it is created, then moves it with its owner every frame and
 * destroys it when the owner is gone.
 */
#include "player/name_label.hpp"

#include "platform/core/engine.hpp"
#include "platform/data/fields.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

void NameLabel::describe(TypeBuilder<NameLabel>& t) {
    t.field("parentObj", &NameLabel::parentObj).field("colorList", &NameLabel::colorList);
}

void NameLabel::onCreate() {
    if (colorList.empty()) return;
    GameObject* text = gameObject().findChild("nameText");
    Text3D* label = text ? text->getComponent<Text3D>() : nullptr;
    // The size itself is passed as the upper bound, so rangeInt must leave that bound out.
    Color pick = colorList[size_t(random().rangeInt(0, int(colorList.size())))];
    if (label) label->color = pick;
}

// An owner at z 5 with a z scale of 2 gets its label at z 4.
Vec3 NameLabel::placementFor(const GameObject& owner) {
    Vec3 p = owner.position();
    return {p.x, p.y, p.z - 0.5f * owner.localScale().z};
}

void NameLabel::onFrame() {
    GameObject* owner = parentObj.get();
    if (!owner) {
        engine().destroy(&gameObject());
        return;
    }
    gameObject().setPosition(placementFor(*owner));
}

}  // namespace chomp
