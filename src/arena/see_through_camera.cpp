/*
 * Casts a ray each physics step and changes the look of the object it reaches, with hitObj as the
 * only memory between steps. A new object first has the previous one restored, then becomes hitObj
 * and gets its own change.
 */
#include "arena/see_through_camera.hpp"

#include "arena/random_skin.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"

namespace chomp {

static bool contains(std::string_view s, std::string_view word) {
    return s.find(word) != std::string_view::npos;
}

// Matches part of the name, so a suffix added to a copy does not matter.
static bool isStickman(std::string_view name) {
    return contains(name, "stickmanEnemy") || contains(name, "stickmanGunEnemy") ||
           contains(name, "stickmanLoCotEnemy");
}

bool SeeThroughCamera::keepsItsLook(std::string_view name) {
    return isStickman(name) || contains(name, "ObjectLoCot");
}

void SeeThroughCamera::switchMaterial(GameObject& o, const char* path) {
    auto* mesh = o.getComponent<MeshRenderer>();
    if (!mesh) return;
    Material& own = mesh->materialInstance();  // this object's alone: shared users unchanged
    // The copy below overwrites the texture too, so it is saved first and put back after.
    AssetPath texture = own.mainTexture;
    own.copyPropertiesFrom(*loadMaterial(o.engine(), path));
    own.mainTexture = texture;
}

void SeeThroughCamera::restore() {
    GameObject* last = hitObj.get();
    if (last && !keepsItsLook(last->name())) switchMaterial(*last, "toumingOff");
}

void SeeThroughCamera::onPhysicsStep() {
    auto* physics = engine().system<PhysicsSystem>();
    if (!physics) return;
    GameObject& self = gameObject();
    auto hit = physics->raycast(self.position(), self.forward());
    if (!hit) return;  // nothing reached: whatever is see-through stays so
    GameObject* h = hit->bodyObject ? hit->bodyObject : hit->object;

    if (h->tag() != "obj") {
        restore();
        hitObj = nullptr;
        return;
    }
    // Without this a stickman under the ray would draw a new skin every step.
    if (hitObj.get() == h) return;
    // Must come before hitObj changes, since restore works on the object it holds.
    restore();
    hitObj = h;
    if (isStickman(h->name())) {
        if (auto* skin = h->getComponent<RandomSkin>()) skin->pickSkin();
    } else if (!contains(h->name(), "ObjectLoCot")) {
        switchMaterial(*h, "touming");
    }
}

}  // namespace chomp
