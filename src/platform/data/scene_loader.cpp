// Scene and template files.
//
// {"objects": [ {"name": "Player", "tag": "Player", "active": true, "surviveLoads": false,
//                "position": [0,0,0], "rotation": [0,90,0], "scale": [1,1,1],
//                "template": "props/bench",            (optional: a copy of that template)
//                "components": [ {"type": "MeshRenderer", "enabled": true, "mesh": "box"} ],
//                "children": [ ... ] } ] }
//
// A template file holds exactly one root object. References are paths from the top of the
// file ("Canvas/HUD/Score"); templates and resources are resource paths. Loading checks
// everything and refuses a bad file with one message naming the file, the object path and
// the field; nothing of a refused file stays behind.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/engine_access.hpp"
#include "platform/core/engine_impl.hpp"
#include "platform/core/files.hpp"
#include "platform/core/math_glm.hpp"
#include "platform/data/json.hpp"

namespace chomp {

namespace fs = std::filesystem;

// How far an object's world transform (its scale and position, with its parents') may reach.
constexpr float kMaxWorldExtent = 1e9f;

class SceneLoader : public LoadContext {
public:
    SceneLoader(Engine& e, std::string file) : e_(e), file_(std::move(file)) {}

    Engine& engine() override { return e_; }
    GameObject* findPath(const std::string& path) override {
        // One step per name: every object of the file is listed by its parent and name.
        GameObject* at = buildParent_;
        std::string_view rest = path;
        while (true) {
            size_t slash = rest.find('/');
            at = names_.find(at, rest.substr(0, slash));
            if (!at || slash == std::string_view::npos) return at;
            rest.remove_prefix(slash + 1);
        }
    }
    TemplateRef loadTemplate(const std::string& p) override {
        try {
            return e_.loadTemplate(p);
        } catch (const LoadError& err) {
            fail(std::string("template \"") + p + "\": " + err.what());
        }
        return {};
    }
    bool assetExists(const std::string& p) override {
        return !e_.resourceFile(p, {"", ".png", ".wav", ".json", ".material.json", ".ttf"}).empty();
    }
    [[noreturn]] void fail(const std::string& what) override {
        std::string msg = file_;
        if (whereSet_) msg += ": object \"" + where() + "\"";
        if (!field_.empty()) msg += ": field \"" + field_ + "\"";
        throw LoadError(msg + ": " + what);
    }

    // Builds every object of the document; the roots are returned not yet live.
    std::vector<GameObject*> build(const Json& doc, GameObject* parent) {
        if (!doc.is_object()) fail("expected a JSON object at the top");
        for (auto& [k, v] : doc.items())
            if (k != "objects" && k != "name" && k != "comment") fail("unknown key \"" + k + "\"");
        auto it = doc.find("objects");
        if (it == doc.end() || !it->is_array()) fail("expected an \"objects\" array");
        std::vector<GameObject*> roots;
        buildParent_ = parent;
        try {
            for (auto& objectJson : *it) roots.push_back(buildObject(objectJson, parent));
            for (auto& p : pendingFields_) applyFields(p);
            loadPlayTemplates();
        } catch (...) {
            for (auto* o : orphans_) discard(o);
            throw;
        }
        return roots;
    }

private:
    struct PendingFields {
        GameObject* obj;
        Component* comp;
        const Json* componentJson;  // the component's entry in the file
    };

    // The objects of the file by parent and name, for paths: an open-addressing table of
    // the objects themselves (their parent and name are the key), so that listing one costs
    // no string and no node. Names do not change while the file loads.
    class NameTable {
    public:
        // False when the parent already has a child of that name.
        bool add(GameObject* o) {
            if ((count_ + 1) * 2 > slots_.size()) grow();
            size_t h = hashOf(o->parent(), o->name());
            Slot& s = slots_[slotOf(h, o->parent(), o->name())];
            if (s.obj) return false;
            s = {h, o};
            ++count_;
            return true;
        }
        GameObject* find(const GameObject* parent, std::string_view name) const {
            if (slots_.empty()) return nullptr;
            return slots_[slotOf(hashOf(parent, name), parent, name)].obj;
        }

    private:
        struct Slot {
            size_t hash = 0;  // compared first, so that a probe rarely reads another object
            GameObject* obj = nullptr;
        };
        static size_t hashOf(const GameObject* parent, std::string_view name) {
            return std::hash<std::string_view>()(name) ^
                   (std::hash<const void*>()(parent) * 0x9e3779b97f4a7c15ull);
        }
        size_t slotOf(size_t h, const GameObject* parent, std::string_view name) const {
            size_t mask = slots_.size() - 1;
            size_t i = h & mask;
            while (slots_[i].obj && (slots_[i].hash != h || slots_[i].obj->parent() != parent ||
                                     slots_[i].obj->name() != name))
                i = (i + 1) & mask;
            return i;
        }
        void grow() {
            std::vector<Slot> old(std::max<size_t>(256, slots_.size() * 2));
            old.swap(slots_);
            size_t mask = slots_.size() - 1;
            for (const Slot& s : old)
                if (s.obj) {
                    size_t i = s.hash & mask;
                    while (slots_[i].obj) i = (i + 1) & mask;
                    slots_[i] = s;
                }
        }
        std::vector<Slot> slots_;
        size_t count_ = 0;
    };

    void discard(GameObject* o) {
        if (!EngineAccess::resolve(e_, o->index_, o->gen_)) return;
        EngineAccess::destroyNow(e_, o);
    }

    void registerPath(GameObject* o) {
        if (!names_.add(o)) {
            at(o);
            fail("duplicate object path");
        }
        for (auto* c : o->children_) registerPath(c);
    }

    // Where an error is: the object being read, or a child of that name under it, or the top
    // of the file. The path is only spelled out when an error is raised.
    void at(GameObject* o, std::string_view childName = {}) {
        whereSet_ = true;
        whereObject_ = o;
        whereName_ = childName;
    }
    // "Root/Child": the names from the top of the file down to the object.
    std::string pathOf(const GameObject* o) const {
        std::string p;
        for (; o && o != buildParent_; o = o->parent_)
            p = p.empty() ? o->name_ : o->name_ + "/" + p;
        return p;
    }
    std::string where() const {
        std::string base = pathOf(whereObject_);
        if (whereName_.empty()) return base.empty() ? "(top)" : base;
        return base.empty() ? std::string(whereName_) : base + "/" + std::string(whereName_);
    }

    // An object description's values by key, read in one pass over its keys.
    struct ObjectKeys {
        const Json *name = nullptr, *tag = nullptr, *active = nullptr, *surviveLoads = nullptr,
                   *position = nullptr, *rotation = nullptr, *scale = nullptr, *templ = nullptr,
                   *components = nullptr, *children = nullptr;
        const std::string* unknown = nullptr;  // the first key that is none of these

        explicit ObjectKeys(const Json& objectJson) {
            for (auto it = objectJson.begin(); it != objectJson.end(); ++it) {
                const std::string& k = it.key();
                if (const Json** slot = slotFor(k))
                    *slot = &*it;
                else if (k != "comment" && !unknown)
                    unknown = &k;
            }
        }

    private:
        const Json** slotFor(const std::string& k) {
            static constexpr std::pair<std::string_view, const Json * ObjectKeys::*> kKeys[] = {
                {"name", &ObjectKeys::name},
                {"tag", &ObjectKeys::tag},
                {"active", &ObjectKeys::active},
                {"surviveLoads", &ObjectKeys::surviveLoads},
                {"position", &ObjectKeys::position},
                {"rotation", &ObjectKeys::rotation},
                {"scale", &ObjectKeys::scale},
                {"template", &ObjectKeys::templ},
                {"components", &ObjectKeys::components},
                {"children", &ObjectKeys::children}};
            for (auto& [key, member] : kKeys)
                if (k.size() == key.size() && k == key) return &(this->*member);
            return nullptr;
        }
    };

    GameObject* buildObject(const Json& objectJson, GameObject* parent) {
        field_.clear();
        at(parent);
        if (!objectJson.is_object()) fail("expected an object description");
        ObjectKeys keys(objectJson);
        const Json* name = keys.name;
        if (!name || !name->is_string() || name->get_ref<const std::string&>().empty())
            fail("every object needs a non-empty \"name\"");
        const std::string& n = name->get_ref<const std::string&>();
        if (n.find('/') != std::string::npos) fail("object name \"" + n + "\" contains '/'");
        at(parent, n);
        if (keys.unknown) fail("unknown key \"" + *keys.unknown + "\"");

        GameObject* o;
        if (const Json* t = keys.templ) {
            field_ = "template";
            if (!t->is_string()) fail("expected a template path");
            TemplateRef tr = loadTemplate(t->get<std::string>());
            field_.clear();
            RemapTable map;
            o = EngineAccess::copyHierarchy(e_, tr.get(), parent, map);
            map.seal();
            for (auto& [src, dst] : map.pairs)
                for (size_t i = 0; i < src->components_.size(); ++i)
                    for (auto& f : src->components_[i]->type().fields)
                        f.copy(*dst->components_[i], *src->components_[i], map);
        } else {
            o = EngineAccess::newObject(e_, n, parent);
        }
        if (parent == buildParent_) orphans_.push_back(o);
        o->name_ = n;
        readTransform(keys, o);
        registerPath(o);

        if (const Json* c = keys.components) {
            if (!c->is_array()) fail("\"components\" must be an array");
            o->components_.reserve(o->components_.size() + c->size());
            for (auto& componentJson : *c) {
                field_.clear();
                if (!componentJson.is_object()) fail("expected a component description");
                auto type = componentJson.find("type");
                if (type == componentJson.end() || !type->is_string())
                    fail("component without a \"type\"");
                const ComponentType* ct = registry().find(type->get<std::string>());
                if (!ct) fail("unknown component \"" + type->get<std::string>() + "\"");
                // A template's copy takes the file's values into its own component.
                Component* comp = keys.templ ? o->getComponent(ct->name) : nullptr;
                if (!comp) {
                    auto fresh = ct->create();
                    comp = fresh.get();
                    comp->object_ = o;
                    EngineAccess::enlist(e_, comp);
                    o->components_.push_back(std::move(fresh));
                }
                pendingFields_.push_back({o, comp, &componentJson});
            }
        }
        if (const Json* ch = keys.children) {
            if (!ch->is_array()) fail("\"children\" must be an array");
            // Each level costs stack here and in the engine; real files use a handful.
            if (!ch->empty() && ++depth_ >= kMaxDepth)
                fail("children nested deeper than " + std::to_string(kMaxDepth) + " levels");
            o->children_.reserve(o->children_.size() + ch->size());
            for (auto& childJson : *ch) buildObject(childJson, o);
            if (!ch->empty()) --depth_;
        }
        return o;
    }

    // Templates that the file's components copy by name during play are loaded now, so a
    // broken one refuses this file instead of failing at every attempt in a match. A missing
    // one is no error: play does without it. Components copied from templates were checked
    // when their template loaded.
    void loadPlayTemplates() {
        std::set<std::string> done;
        for (auto& p : pendingFields_) {
            for (auto& path : p.comp->type().playTemplates) {
                if (!done.insert(path).second || EngineAccess::isLoadingTemplate(e_, path) ||
                    e_.resourceFile(path, {".json"}).empty())
                    continue;
                at(p.obj);
                field_.clear();
                loadTemplate(path);
            }
        }
    }

    void readTransform(const ObjectKeys& keys, GameObject* o) {
        // limit: how far from 0 each axis may be (what the engine keeps at run time too).
        auto vec = [&](const char* key, const Json* it, Vec3& out, float limit) {
            if (!it) return false;
            field_ = key;
            if (it->is_array())
                for (auto& x : *it)
                    if (x.is_number() && !(std::fabs(x.get<double>()) <= limit)) {
                        char buf[64];
                        std::snprintf(buf, sizeof buf, "out of range (at most %g either way)",
                                      double(limit));
                        fail(buf);
                    }
            FieldCodec<Vec3>::load(out, *it, *this);
            field_.clear();
            return true;
        };
        auto flag = [&](const char* key, const Json* it, bool& out) {
            if (!it) return;
            field_ = key;
            FieldCodec<bool>::load(out, *it, *this);
            field_.clear();
        };
        if (keys.tag) {
            field_ = "tag";
            FieldCodec<std::string>::load(o->tag_, *keys.tag, *this);
            field_.clear();
        }
        flag("active", keys.active, o->activeSelf_);
        flag("surviveLoads", keys.surviveLoads, o->surviveLoads_);
        vec("position", keys.position, o->localPos_, GameObject::kMaxCoordinate);
        Vec3 euler(0);
        if (vec("rotation", keys.rotation, euler, 1e6f)) o->localRot_ = eulerToQuat(euler);
        vec("scale", keys.scale, o->localScale_, GameObject::kMaxScale);
        o->moved();
        // Each level within its limits can still multiply past what a float holds: ten
        // children at scale 1e4 would stand at NaN.
        const Mat4 world = o->worldMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (!(std::fabs(world[c][r]) <= kMaxWorldExtent)) {
                    field_ = keys.scale ? "scale" : keys.position ? "position" : "";
                    char buf[96];
                    std::snprintf(buf, sizeof buf,
                                  "the world transform leaves the limits (scale and position "
                                  "at most %g either way)",
                                  double(kMaxWorldExtent));
                    fail(buf);
                }
    }

    void applyFields(const PendingFields& p) {
        at(p.obj);
        const ComponentType& ct = p.comp->type();
        for (auto& [k, v] : p.componentJson->items()) {
            field_ = k;
            if (k == "type" || k == "comment") continue;
            if (k == "enabled") {
                FieldCodec<bool>::load(p.comp->enabled_, v, *this);
                continue;
            }
            const FieldDesc* f = ct.field(k);
            if (!f) fail("unknown field of " + ct.name);
            f->load(*p.comp, v, *this);
        }
        field_.clear();
    }

    static constexpr int kMaxDepth = 64;

    Engine& e_;
    int depth_ = 0;  // of the object being built, below the top of the file
    std::string file_;
    GameObject* buildParent_ = nullptr;  // the parent of the file's top objects
    bool whereSet_ = false;
    GameObject* whereObject_ = nullptr;
    std::string_view whereName_;
    std::string field_;
    NameTable names_;
    std::vector<PendingFields> pendingFields_;
    std::vector<GameObject*> orphans_;
};

// Scenes and templates are a few hundred kilobytes; a file past this is not one of ours.
constexpr size_t kMaxDataFileBytes = 16u << 20;

static Json readJsonFile(const std::string& file, const std::string& label) {
    std::string text, why;
    if (readBoundedFile(file, kMaxDataFileBytes, text, why) != FileRead::Ok)
        throw LoadError(label + ": cannot be read" + (why.empty() ? "" : " (" + why + ")"));
    return parseDataText(text, label);
}

namespace {
struct DuplicateKey {
    std::string key;
};
}  // namespace

Json parseJson(std::string_view text, std::string& why) {
    // The keys seen so far in each object being read, innermost last.
    std::vector<std::vector<std::string>> open;
    auto check = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            open.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            if (!open.empty()) open.pop_back();
        } else if (event == Json::parse_event_t::key && !open.empty()) {
            std::string key = parsed.get<std::string>();
            auto& seen = open.back();
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) throw DuplicateKey{key};
            seen.push_back(std::move(key));
        }
        return true;
    };
    try {
        return Json::parse(text, check);
    } catch (const DuplicateKey& d) {
        why = "the key \"" + d.key + "\" is given twice in one object";
    } catch (const Json::exception& e) {
        why = std::string("malformed JSON: ") + e.what();
    }
    return Json(Json::value_t::discarded);
}

Json parseDataText(const std::string& text, const std::string& label) {
    std::string why;
    Json j = parseJson(text, why);
    if (j.is_discarded()) throw LoadError(label + ": " + why);
    return j;
}

TemplateRef Engine::loadTemplate(const std::string& path) {
    if (auto it = impl_->templates_.find(path); it != impl_->templates_.end() && it->second.get())
        return it->second;
    std::string file = resourceFile(path, {".json"});
    std::string label = "resources/" + path + ".json";
    if (file.empty()) throw LoadError(label + ": no such template");
    for (auto& p : templatesLoading_)
        if (p == path) throw LoadError(label + ": template includes itself");
    Json doc = readJsonFile(file, label);
    templatesLoading_.push_back(path);
    std::vector<GameObject*> roots;
    try {
        SceneLoader loader(*this, label);
        roots = loader.build(doc, resourceRoot_);
    } catch (...) {
        templatesLoading_.pop_back();
        throw;
    }
    templatesLoading_.pop_back();
    if (roots.size() != 1) {
        for (auto* r : roots) destroyNow(r);
        throw LoadError(label + ": a template holds exactly one root object");
    }
    goLive(roots[0]);
    TemplateRef ref{path, roots[0]};
    impl_->templates_[path] = ref;
    return ref;
}

void Engine::loadSceneJson(const Json& doc, const std::string& label, const std::string& name) {
    impl_->resourceFiles_.clear();  // files are looked for afresh at each scene load
    for (auto& s : systems_) guarded("scene loading", [&] { s->onSceneLoading(*this, name); });
    SceneLoader loader(*this, label);
    auto roots = loader.build(doc, nullptr);
    // The file is good: only now does the old scene go.
    std::vector<GameObject*> doomed;
    for (auto* r : roots_)
        if (r != resourceRoot_ && !r->surviveLoads_ &&
            std::find(roots.begin(), roots.end(), r) == roots.end())
            doomed.push_back(r);
    for (auto* r : doomed) destroy(r);
    flushDestroys();
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const PendingDestroy& p) { return !p.obj; }),
                           delayedDestroys_.end());
    physicsAccumulator_ = 0;
    sceneName_ = name;
    for (auto* r : roots) goLive(r);
    for (auto& s : systems_) guarded("scene loaded", [&] { s->onSceneLoaded(*this); });
}

void Engine::loadSceneNow(const std::string& asked) {
    std::string name = sceneFileName(asked);
    if (name.empty()) throw LoadError("scenes/" + asked + ".json: no such scene");
    std::string file = (fs::path(opts_.assetsDir) / "scenes" / (name + ".json")).string();
    std::string label = "scenes/" + name + ".json";
    // Restart and next stage reload the same file: keep its parsed form while the file is
    // unchanged (same size and modification time).
    std::error_code ec;
    auto stamp = std::make_pair(int64_t(fs::last_write_time(file, ec).time_since_epoch().count()),
                                uintmax_t(fs::file_size(file, ec)));
    auto it = impl_->sceneDocs_.find(file);
    if (it == impl_->sceneDocs_.end() || it->second.stamp != stamp) {
        auto doc = std::make_shared<const Json>(readJsonFile(file, label));
        it = impl_->sceneDocs_.insert_or_assign(file, SceneDoc{stamp, std::move(doc)}).first;
    }
    std::shared_ptr<const Json> doc = it->second.doc;  // kept alive while it loads
    loadSceneJson(*doc, label, name);
}

}  // namespace chomp
