// Scripted input in a run of the program: taps are aimed at UI objects by path, through the
// same layout the UI routes touches with.
#include "platform/app/script_feed.hpp"

#include "platform/ui/layout.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

static GameObject* objectAtPath(Engine& e, const std::string& path) {
    size_t slash = path.find('/');
    std::string root = path.substr(0, slash);
    for (GameObject* r : e.roots()) {
        if (r->name() != root) continue;
        GameObject* o = slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
        if (o) return o;
    }
    return nullptr;
}

std::optional<Vec2> locateUiObject(Engine& e, const std::string& path) {
    InputSystem* in = e.system<InputSystem>();
    GameObject* o = objectAtPath(e, path);
    if (!in || !o || !o->activeInHierarchy()) return std::nullopt;
    Vec4 r = uilayout::xfOf(*o, uiScreenSize(e)).screenRect();
    Vec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    Vec2 screen = in->screenSize();
    if (centre.x < 0 || centre.y < 0 || centre.x >= screen.x || centre.y >= screen.y)
        return std::nullopt;
    return centre;
}

void feedScript(Engine& e, InputScript& script, double now) {
    InputSystem* in = e.system<InputSystem>();
    if (!in) return;
    auto locate = [&](const std::string& path) { return locateUiObject(e, path); };
    script.feed(*in, now, locate, e.log());
}

}  // namespace chomp
