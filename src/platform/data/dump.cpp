/*
 * Walks the scene depth first from its roots and puts every object into one flat array, parents
 * before their children, so nesting shows only in each path. Component values go through the field
 * descriptions that also serve loading.
 */
#include "platform/data/dump.hpp"

namespace chomp {

Json dumpObject(const GameObject& o) {
    Json j;
    j["path"] = o.path();
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    FieldCodec<Vec3>::save(o.position(), j["position"]);
    FieldCodec<Vec3>::save(o.eulerAngles(), j["eulerAngles"]);
    FieldCodec<Vec3>::save(o.localScale(), j["scale"]);
    Json comps = Json::array();
    for (auto& c : o.components()) {
        Json cj;
        cj["type"] = c->type().name;
        cj["enabled"] = c->enabled();
        // Indexing creates a null entry first, so a codec that writes nothing, as for an absent
        // shared array, still leaves its key.
        for (auto& f : c->type().fields) f.save(*c, cj[f.name]);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    return j;
}

static void walk(const GameObject& o, Json& out) {
    out.push_back(dumpObject(o));
    for (auto* c : o.children()) walk(*c, out);
}

Json dumpScene(Engine& e) {
    Json j;
    j["scene"] = e.sceneName();
    j["time"] = e.time().time;
    j["frames"] = e.time().frameCount;
    Json objs = Json::array();
    for (auto* r : e.roots()) walk(*r, objs);
    j["objects"] = std::move(objs);
    return j;
}

}  // namespace chomp
