#pragma once
// The engine: owns every object, runs the frame loop, loads scenes and templates.
//
// One frame, in this order: input (systems' onFrameBegin); set-up of new components; as many
// physics steps as the scaled time owes (fixed step 0.02 s, none while the time scale is 0),
// each running the components' physics step, then the simulation, then the contact events,
// then the destroys it asked for; set-up of components created since; the frame step of every
// active component in creation order; routines whose wait is over; late step; delayed
// destroys that are due and pending destroys; a pending scene load; rendering.
//
// The containers the engine keeps its indexes in are Engine::Impl (engine_impl.hpp), so that a
// file using the engine compiles none of them.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/callback.hpp"
#include "platform/core/component.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/coroutine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/object.hpp"
#include "platform/core/places.hpp"
#include "platform/core/random.hpp"
#include "platform/core/time.hpp"

namespace chomp {

class Store;
class Engine;
class WallClock;  // platform/core/wall_clock.hpp

// A part of the platform that takes part in the frame: input, physics, rendering, audio.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void onFrameBegin(Engine&) {}
    // One fixed step of simulation; contacts found are dispatched in onPhysicsDispatch.
    virtual void onPhysicsSimulate(Engine&, float /*dt*/) {}
    virtual void onPhysicsDispatch(Engine&) {}
    virtual void onRender(Engine&) {}
    virtual void onObjectDestroyed(GameObject&) {}
    // Before a scene's objects are built (a recorded match starts here).
    virtual void onSceneLoading(Engine&, const std::string& /*name*/) {}
    virtual void onSceneLoaded(Engine&) {}
};

struct EngineOptions {
    std::string assetsDir;  // folder holding scenes/ and resources/
};

class Engine {
public:
    explicit Engine(EngineOptions opts);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- Services -------------------------------------------------------------------
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Log& log() { return *log_; }
    void setLog(Log* l) { log_ = l ? l : &ownLog_; }
    Store& store();
    void setStore(Store* s) { store_ = s; }
    bool hasStore() const { return store_ != nullptr; }
    WallClock& clock() { return *clock_; }
    void setClock(WallClock* c) { clock_ = c ? c : systemClock_.get(); }
    const std::string& assetsDir() const { return opts_.assetsDir; }
    // Run-wide switches from the command line ("autopilot", ...).
    bool hasFlag(const std::string& f) const;
    void setFlag(const std::string& f, bool on);

    // Systems (physics, renderer, audio, input), called in the order added.
    template <class T>
    T* addSystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        noteSystem(std::type_index(typeid(T)), raw);
        systems_.push_back(std::move(s));
        return raw;
    }
    template <class T>
    T* system() const {
        return static_cast<T*>(systemOfType(std::type_index(typeid(T))));
    }

    // ---- Objects --------------------------------------------------------------------
    // A new, empty, active root object of the current scene.
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
    // Copies a template or any live object with its whole hierarchy and every field value.
    // References inside the copied hierarchy point to the copies.
    GameObject* instantiate(const TemplateRef& t, Vec3 position, Quat rotation);
    GameObject* instantiate(const TemplateRef& t, GameObject* parent);
    GameObject* instantiate(GameObject* source, Vec3 position, Quat rotation);
    GameObject* instantiate(GameObject* source, GameObject* parent);
    // Destroys at the end of the current step (children too); with a delay, after that
    // much game time.
    void destroy(GameObject* obj, float delaySeconds = 0.0f);
    void destroy(const ObjectRef& ref, float delaySeconds = 0.0f) {
        if (auto* o = ref.get()) destroy(o, delaySeconds);
    }

    // Active objects with the tag, in creation order; cost proportional to what is found.
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    size_t countWithTag(const std::string& tag) const;
    // Searches round a point that cost what is near it rather than what has the tag (the
    // engine keeps the places of a tag's active objects from the first such search on).
    // In creation order: every active object with the tag whose ground distance from `centre`
    // (x and z) is below |radius|, and perhaps some a little further, which callers that need
    // the exact circle test themselves.
    std::vector<GameObject*> findWithTagNear(const std::string& tag, Vec3 centre, float radius);
    // The active object with the tag nearest to `from` (by the float squared distance
    // sqrLength(o->position() - from)) that `accept` takes: of equally near ones the first
    // created, as a scan of findAllWithTag keeping only strictly nearer ones would find; one
    // at a distance that is not a number or is infinite never. `accept` only looks.
    GameObject* findNearestWithTag(const std::string& tag, Vec3 from,
                                   FunctionRef<bool(GameObject&)> accept);
    // First active root object (or object path "a/b") with that name.
    GameObject* find(const std::string& nameOrPath) const;
    std::vector<GameObject*> roots() const;  // of the scene, in creation order
    size_t objectCount() const { return liveCount_; }
    template <class T>
    T* findComponent() const;  // first active component of type T, in creation order

    // ---- Templates and resources ----------------------------------------------------
    // Loads assets/resources/PATH.json once; throws LoadError on a bad file.
    TemplateRef loadTemplate(const std::string& resourcePath);
    // Same, but returns an empty ref and logs one error line instead of throwing; a path
    // that failed once returns empty at once afterwards, with no further line.
    TemplateRef tryLoadTemplate(const std::string& resourcePath);
    // Full file name of a resource, trying the given extensions; empty when absent.
    std::string resourceFile(const std::string& resourcePath,
                             std::initializer_list<const char*> exts) const;
    GameObject* resourceRoot() const { return resourceRoot_; }

    // ---- Scenes ---------------------------------------------------------------------
    // Scene names ignore letter case when no file is spelled exactly so: "shop" finds
    // scenes/Shop.json. Exact spelling wins; two files that differ only in case and match
    // neither exactly leave the name unknown.
    // Loads that scene file now, replacing the current scene. Throws LoadError on a bad file
    // (the old scene is kept when the file cannot be read). sceneName() is the file's name.
    void loadSceneNow(const std::string& name);
    // Loads a scene at the end of this frame. An unknown name logs one error line and the
    // current scene stays.
    void loadScene(const std::string& name);
    bool sceneExists(const std::string& name) const { return !sceneFileName(name).empty(); }
    // The scene's name as its file spells it, or empty when there is no such scene.
    std::string sceneFileName(const std::string& name) const;
    const std::string& sceneName() const { return sceneName_; }
    // Builds objects from a JSON document (a scene file's contents) into the current scene.
    void loadSceneJson(const Json& doc, const std::string& fileLabel, const std::string& name);

    // ---- Frames ---------------------------------------------------------------------
    void frame(float unscaledDeltaTime);
    void quit() { quitRequested_ = true; }
    void cancelQuit() { quitRequested_ = false; }
    bool quitRequested() const { return quitRequested_; }

    // Runs f, catching and logging what a handler throws, so that one faulty handler never
    // stops the frame.
    template <class F>
    void guarded(const char* where, F&& f);

    // Visits every live component of type T, in creation order.
    template <class T, class F>
    void forEachOfType(F&& f) const {
        const auto& list = componentsOfType(ComponentType::of<T>());
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]) f(static_cast<T&>(*list[i]));
    }

private:
    // What the scene loader and the physics back end need of the engine's insides is
    // reached through EngineAccess (platform/core/engine_access.hpp).
    friend class EngineAccess;
    friend class GameObject;
    friend class ObjectRef;
    friend class Component;
    friend struct Wait;

    GameObject* resolve(uint32_t index, uint32_t gen) const {
        if (index >= slots_.size()) return nullptr;
        auto& s = slots_[index];
        return (s.obj && s.gen == gen) ? s.obj.get() : nullptr;
    }
    void scheduleRoutine(std::coroutine_handle<Routine::promise_type> h, double wakeTime);
    void stopRoutines(Component* owner);
    void forEachComponent(GameObject* obj, FunctionRef<void(Component&)> f);
    // Objects built but not yet handed to the scene.
    GameObject* newObject(const std::string& name, GameObject* parent);
    void goLive(GameObject* root);  // creation and switch-on for a freshly built hierarchy
    void onActiveChanged(GameObject* obj);
    void onTagChanged(GameObject* obj, const std::string& oldTag);
    void queueMoved(GameObject* obj, uint8_t watchers);
    Component* attachComponent(GameObject* obj, std::unique_ptr<Component> c);
    void setComponentEnabled(Component* c, bool on);
    // Every component of that type ever attached and not yet destroyed, in creation order;
    // entries of destroyed ones are nullptr until the list is compacted.
    const std::vector<Component*>& componentsOfType(const ComponentType& t) const;

    struct Slot {
        std::unique_ptr<GameObject> obj;
        uint32_t gen = 1;
    };
    struct PendingDestroy {
        ObjectRef obj;
        double dueTime;
    };
    struct RoutineEntry {
        std::coroutine_handle<Routine::promise_type> h;
        double wake;
        Component* owner;
    };

    void runSetUps();
    void flushDestroys();
    void destroyNow(GameObject* obj);
    void runRoutines();
    void resumeRoutine(std::coroutine_handle<Routine::promise_type> h);
    void refreshActive(GameObject* obj, bool parentActive);
    void indexTag(GameObject* obj, bool add);  // under its own tag
    void indexTag(GameObject* obj, const std::string& tag, bool add);
    Places::Grid* placesOf(const std::string& tag);
    void joinPlaces(Places::Grid& g, GameObject* obj);
    GameObject* copyHierarchy(GameObject* src, GameObject* parent, RemapTable& map);
    void finishCopy(GameObject* root, RemapTable& map);
    struct CompList {
        std::vector<Component*> items;
        size_t nulls = 0;
    };
    enum ListKind { kAll = 0, kFrame = 1, kPhysics = 2, kLate = 3, kType = 4 };
    void enlist(Component* c);
    void delist(Component* c);
    void compact(CompList& l, int kind);
    CompList& typeList(const ComponentType* t);
    template <class F>
    void step(CompList& l, const char* where, F&& call);

    void noteSystem(std::type_index type, EngineSystem* s);
    EngineSystem* systemOfType(std::type_index type) const;

    struct Impl;  // the engine's maps and sets (engine_impl.hpp)
    struct TagList;
    struct SceneDoc;
    std::unique_ptr<Impl> impl_;
    EngineOptions opts_;
    Time time_;
    Random random_;
    Log ownLog_;
    Log* log_ = &ownLog_;
    Store* store_ = nullptr;
    std::unique_ptr<WallClock> systemClock_;
    WallClock* clock_;

    std::vector<std::unique_ptr<EngineSystem>> systems_;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    uint64_t nextSeq_ = 1;
    size_t liveCount_ = 0;
    std::vector<GameObject*> roots_;
    GameObject* resourceRoot_ = nullptr;
    // The list of the tag last indexed (objects in a row mostly share one; entries stay put).
    std::string lastTag_;
    TagList* lastTagList_ = nullptr;
    TagList& tagList(const std::string& tag);
    Places places_;
    static constexpr int kMoveWatchers = 3;
    std::vector<ObjectRef> moved_[kMoveWatchers];  // per watcher, each object once
    std::vector<std::string> templatesLoading_;

    CompList lists_[4];  // all, frame, physics, late: creation order, nulls when gone
    std::vector<std::pair<ObjectRef, Component*>> needSetUp_;
    // Emptied lists kept for the next walk over a hierarchy (a handler may start another
    // walk while one runs, so each walk takes a list of its own).
    std::vector<std::vector<GameObject*>> spareObjects_;
    std::vector<std::vector<std::pair<GameObject*, bool>>> spareChanges_;
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<PendingDestroy> delayedDestroys_;
    std::vector<RoutineEntry> routines_;
    std::coroutine_handle<Routine::promise_type> runningRoutine_;
    bool runningCancelled_ = false;

    std::string sceneName_;
    float physicsAccumulator_ = 0;
    bool quitRequested_ = false;
};

// ---- Inline parts ----------------------------------------------------------------------

template <class F>
void Engine::guarded(const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log().error(std::string(where) + ": " + e.what());
    }
}

// A registered component type is matched by its type record (no dynamic_cast: lookups
// run in every frame); base classes such as Collider fall back to dynamic_cast.
template <class T, class = void>
struct IsRegisteredType : std::false_type {};
template <class T>
struct IsRegisteredType<T, std::void_t<decltype(T::kTypeName)>> : std::true_type {};

// dynamic_cast<T*> of a component, answered from a table by the component's type after the
// first cast of each type: a class's base sits at the same place in every object of it.
template <class T>
T* componentCast(Component* c) {
    if (!c) return nullptr;
    int id = c->type().id;
    if (id < 0) return dynamic_cast<T*>(c);
    // Per thread: the table is written as new types are met. kUnknown: not cast yet.
    static constexpr ptrdiff_t kUnknown = PTRDIFF_MIN, kNot = PTRDIFF_MAX;
    static thread_local std::vector<ptrdiff_t> offsets;
    if (size_t(id) >= offsets.size()) offsets.resize(size_t(id) + 1, kUnknown);
    ptrdiff_t& off = offsets[size_t(id)];
    if (off == kUnknown) {
        T* t = dynamic_cast<T*>(c);
        off = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNot;
        return t;
    }
    return off == kNot ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + off);
}
template <class T>
const T* componentCast(const Component* c) {
    return componentCast<T>(const_cast<Component*>(c));
}

template <class T>
T* GameObject::getComponent() const {
    if constexpr (IsRegisteredType<T>::value) {
        if (const ComponentType* t = ComponentType::slot<T>()) {
            for (auto& c : components_)
                if (&c->type() == t) return static_cast<T*>(c.get());
            return nullptr;
        }
    }
    for (auto& c : components_)
        if (auto* t = componentCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::addComponent() {
    return static_cast<T*>(addComponent(T::kTypeName));
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* c = getComponent<T>()) return c;
    for (auto* ch : children_)
        if (auto* c = ch->getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (auto* t = componentCast<T>(c.get())) out.push_back(t);
    for (auto* ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Engine::findComponent() const {
    for (auto* c : lists_[kAll].items)
        if (c && c->isActiveAndEnabled())
            if (auto* t = componentCast<T>(c)) return t;
    return nullptr;
}

}  // namespace chomp
