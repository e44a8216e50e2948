/*
 * Builds a translucent model with a name label above it and moves both to match a recorded view.
 * The constructor leaves them hidden; follow then shows, hides and places them from the GhostView
 * it is given. A root that is gone turns follow into a no-op.
 */
#include "match/ghost_shark.hpp"

#include <functional>

#include "platform/render/render.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/utf8.hpp"

namespace chomp {

static void seeThrough(GameObject& o) {
    if (auto* r = o.getComponent<MeshRenderer>()) {
        Material& m = r->materialInstance();
        m.shader = int(ShaderKind::LitTransparent);
        // Scales the alpha instead of setting it: a part already at 0.5 ends at 0.225.
        m.color.a *= GhostShark::kOpacity;
    }
    for (GameObject* c : o.children()) seeThrough(*c);
}

GhostShark::GhostShark(Engine& e, int character, const std::string& name) {
    GameObject* root = e.createObject("Ghost");
    root_ = ObjectRef(root);
    TemplateRef model = e.tryLoadTemplate("characters/character" + std::to_string(character));
    // If this template is missing too, the ghost is just its name.
    if (!model) model = e.tryLoadTemplate("characters/character0");
    if (model) {
        GameObject* body = e.instantiate(model, root);
        body->setLocalPosition(Vec3(0));
        body->setLocalRotation(identityQuat());
        seeThrough(*body);
    }
    GameObject* label = e.createObject("GhostName", root);
    auto* t = label->addComponent<Text3D>();
    t->text = utf8::oneLine(name);
    t->fontSize = 34;
    t->color = Color{0.85f, 0.95f, 1.0f, 0.85f};
    t->offset = Vec3(0, 2.6f, 0);
    t->maxWidth = 420;
    label_ = ObjectRef(label);
    root->setActive(false);
}

void GhostShark::follow(const GhostView& v) {
    GameObject* root = root_.get();
    if (!root) return;
    if (root->activeSelf() != v.present) root->setActive(v.present);
    if (!v.present) return;
    root->setPosition(v.position);
    root->setRotation(v.rotation);
    root->setLocalScale(v.scale);
    // The label stays upright and at one size, as the names over rivals do.
    if (GameObject* label = label_.get()) {
        label->setRotation(identityQuat());
        Vec3 s = v.scale;
        // Cancels the root's scale: at 2 the label gets 0.5. A zero axis gets 1, which avoids
        // dividing by zero.
        label->setLocalScale(
            Vec3(s.x != 0 ? 1 / s.x : 1, s.y != 0 ? 1 / s.y : 1, s.z != 0 ? 1 / s.z : 1));
    }
}

}  // namespace chomp
