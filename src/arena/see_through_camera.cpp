#include "arena/see_through_camera.hpp"

#include <algorithm>

#include "arena/random_skin.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"

namespace chomp {

static bool contains(std::string_view s, std::string_view word) {
    return s.find(word) != std::string_view::npos;
}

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
    AssetPath texture = own.mainTexture;
    own.copyPropertiesFrom(*loadMaterial(o.engine(), path));
    own.mainTexture = texture;
}

// The object's own mesh switches between the materials by path; the meshes of its parts
// take "touming" the same way and get back the look each had, whatever it was.
SeeThroughCamera::Faded SeeThroughCamera::fade(GameObject& o) {
    Faded f{&o, {}};
    switchMaterial(o, "touming");
    std::vector<MeshRenderer*> parts;
    o.getComponentsInChildren(parts);
    for (MeshRenderer* m : parts) {
        if (&m->gameObject() == &o) continue;
        f.parts.push_back({&m->gameObject(), m->drawnMaterial()});
        switchMaterial(m->gameObject(), "touming");
    }
    return f;
}

void SeeThroughCamera::restore(Faded& f) {
    if (GameObject* o = f.obj.get()) switchMaterial(*o, "toumingOff");
    for (auto& [part, look] : f.parts)
        if (GameObject* p = part.get())
            if (auto* m = p->getComponent<MeshRenderer>()) m->materialInstance() = look;
}

void SeeThroughCamera::settle() {
    auto isWanted = [&](GameObject* o) {
        return std::find(wanted_.begin(), wanted_.end(), o) != wanted_.end();
    };
    std::vector<Faded> kept;
    for (Faded& f : faded_) {
        GameObject* o = f.obj.get();
        if (!o) continue;
        if (isWanted(o))
            kept.push_back(std::move(f));
        else
            restore(f);
    }
    for (GameObject* o : wanted_) {
        auto same = [&](const Faded& f) { return f.obj.get() == o; };
        if (std::find_if(kept.begin(), kept.end(), same) == kept.end()) kept.push_back(fade(*o));
    }
    faded_ = std::move(kept);
}

void SeeThroughCamera::onPhysicsStep() {
    auto* physics = engine().system<PhysicsSystem>();
    if (!physics) return;
    GameObject& self = gameObject();
    auto hit = physics->raycast(self.position(), self.forward());
    // Nothing reached: whatever the ray made see-through stays so.
    GameObject* h = hit ? (hit->bodyObject ? hit->bodyObject : hit->object) : nullptr;
    if (h && h->tag() != "obj") {
        hitObj = nullptr;
    } else if (h && hitObj.get() != h) {
        hitObj = h;
        if (isStickman(h->name()))
            if (auto* skin = h->getComponent<RandomSkin>()) skin->pickSkin();
    }

    wanted_.clear();
    if (GameObject* shark = engine().findWithTag("Player"))
        sight_.find(
            engine(), self.position(), *shark,
            [](const GameObject& o) { return !keepsItsLook(o.name()); }, sceneryToFade, wanted_);
    GameObject* ray = hitObj.get();
    if (ray && !keepsItsLook(ray->name()) &&
        std::find(wanted_.begin(), wanted_.end(), ray) == wanted_.end())
        wanted_.push_back(ray);
    settle();
}

}  // namespace chomp
