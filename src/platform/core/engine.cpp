/*
 * Keeps a tree of game objects with their components and drives them frame by frame. Objects live
 * in numbered slots, and each component is also entered in per-phase lists, which the frame walks
 * for physics, frame and late steps. A new object stays inert until goLive marks its subtree live;
 * refreshActive then runs the creation and switch-on handlers, and set-up follows in runSetUps.
 * Destruction and scene changes are queued and carried out at fixed points of the frame, so
 * handlers can ask for them while lists are being walked. Routines are coroutines tied to a
 * component and stop when it is switched off.
 */
#include "platform/core/engine.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/core/engine_impl.hpp"
#include "platform/core/wall_clock.hpp"

namespace chomp {

namespace fs = std::filesystem;

// ---- Component ------------------------------------------------------------------------

Component::~Component() = default;
// Goes through object_, which is filled in after the component has been constructed. This and the
// accessors built on it therefore cannot be used in a component's constructor.
Engine& Component::engine() const {
    return object_->engine();
}
const Time& Component::time() const {
    return engine().time();
}
Random& Component::random() const {
    return engine().random();
}
Log& Component::log() const {
    return engine().log();
}
Store& Component::store() const {
    return engine().store();
}

// The engine writes enabled_ itself and runs the switch handlers. An unchanged value returns
// early, so a repeated call runs no handler.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    engine().setComponentEnabled(this, on);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy();
}

// Takes the coroutine over from the Routine. From here on it is freed by resumeRoutine when it
// ends, by stopRoutines, or by the engine's destructor.
void Component::startRoutine(Routine r) {
    auto h = r.release();
    if (!h) return;
    if (!isActiveAndEnabled()) {
        h.destroy();  // a switched-off component runs no routines
        return;
    }
    // Must be set before scheduling: scheduleRoutine counts the routine on its owner, and Wait
    // reaches the engine through it.
    h.promise().owner = this;
    engine().scheduleRoutine(h, -1.0);  // run now, up to the first wait
}

void Component::stopAllRoutines() {
    engine().stopRoutines(this);
}

// Takes the component out of the frame list for good; switching it off and on does not bring it
// back. The entry is blanked, not erased, because step() may be walking the list by index right
// now. The index ~0u tells delist that this entry is already counted among the nulls.
void Component::stopFrameSteps() {
    uint32_t& i = listIndex_[Engine::kFrame];
    if (i == ~0u) return;
    auto& l = engine().lists_[Engine::kFrame];
    l.items[i] = nullptr;  // squeezed out with the destroyed ones' entries
    ++l.nulls;
    i = ~0u;
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrowing is the way to get at the exception's type here. Only those derived from
        // std::exception leave a message in the log.
        throw;
    } catch (const std::exception& e) {
        if (owner) owner->log().error(std::string("routine: ") + e.what());
    } catch (...) {
    }
}

void Wait::await_suspend(Routine::Handle h) const {
    Component* owner = h.promise().owner;
    Engine& e = owner->engine();
    // Wake times are in scaled game time: a wait of 0.5 begun at 2.0 is due at 2.5. Negative waits
    // are raised to 0, so they are due at once. A zero wait begun in a frame step resumes in the
    // same frame's runRoutines, one begun inside runRoutines a frame later.
    e.scheduleRoutine(h, e.time().time + std::max(0.0, seconds));
}

// ---- Engine ---------------------------------------------------------------------------

Engine::Engine(EngineOptions opts)
    : impl_(std::make_unique<Impl>()),
      opts_(std::move(opts)),
      systemClock_(std::make_unique<SystemClock>()),
      clock_(systemClock_.get()) {
    // The parent for objects that must stay switched off: refreshActive never lets it become
    // active, so nothing below it does either. live_ is set directly because there are no handlers
    // to run. It does sit in roots_, which is why find() and roots() skip it.
    resourceRoot_ = newObject("[resources]", nullptr);
    resourceRoot_->activeSelf_ = false;
    resourceRoot_->surviveLoads_ = true;
    resourceRoot_->live_ = true;
}

bool Engine::hasFlag(const std::string& f) const {
    return impl_->flags_.count(f) > 0;
}

void Engine::setFlag(const std::string& f, bool on) {
    if (on)
        impl_->flags_.insert(f);
    else
        impl_->flags_.erase(f);
}

// A second system noted under the same type replaces the first in this lookup.
void Engine::noteSystem(std::type_index type, EngineSystem* s) {
    impl_->systemsByType_[type] = s;
}

EngineSystem* Engine::systemOfType(std::type_index type) const {
    auto it = impl_->systemsByType_.find(type);
    return it == impl_->systemsByType_.end() ? nullptr : it->second;
}

// Creates an empty list on the first use of a type, unlike componentsOfType, which only looks.
Engine::CompList& Engine::typeList(const ComponentType* t) {
    return impl_->byType_[t];
}

Engine::~Engine() {
    // Waiting routines go first, while the components that own them still exist.
    for (auto& r : routines_)
        if (r.h) r.h.destroy();
    routines_.clear();
    // Tear down without running handlers that could reach into a half-destroyed engine.
    for (auto& s : slots_) {
        if (!s.obj) continue;
        for (auto& c : s.obj->components_) c->object_ = s.obj.get();
    }
    // Systems go in the reverse order of their adding: one added later may hold on to an
    // earlier one (the replay recorder to the input system) until its own destructor runs.
    while (!systems_.empty()) systems_.pop_back();
    // Objects go after the systems, so a system's destructor can still reach them.
    slots_.clear();
}

Store& Engine::store() {
    if (!store_) throw std::logic_error("no store attached to the engine");
    return *store_;
}

// Builds an object that is linked into the tree but not live, so no handler runs until goLive. A
// freed slot is used again with the generation destroyNow raised: if slot 5 is freed at generation
// 2, the next object there gets 5 and 3, which tells it apart from the old one. seq_ is not reused
// and gives the creation order that the tag lists sort by.
GameObject* Engine::newObject(const std::string& name, GameObject* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.obj.reset(new GameObject(this, index, s.gen, nextSeq_++));
    GameObject* o = s.obj.get();
    o->name_ = name;
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(o);
    o->moved();
    ++liveCount_;
    return o;
}

GameObject* Engine::createObject(const std::string& name, GameObject* parent) {
    GameObject* o = newObject(name, parent);
    goLive(o);
    return o;
}

// On an active object the component is created and switched on at once. On an inactive one
// refreshActive does both when the object first becomes active.
Component* Engine::attachComponent(GameObject* obj, std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = obj;
    enlist(raw);
    obj->components_.push_back(std::move(c));
    if (obj->live_ && obj->activeInHierarchy_) {
        guarded("create", [&] {
            raw->created_ = true;
            raw->onCreate();
        });
        // onCreate may have switched the component or its object off, so both are tested after it.
        if (raw->enabled_ && obj->activeInHierarchy_) {
            raw->on_ = true;
            guarded("switch on", [&] { raw->onSwitchOn(); });
            // Set-up waits for runSetUps. The object reference goes along so that the bare
            // component pointer is not touched once the object is gone.
            needSetUp_.push_back({ObjectRef(obj), raw});
        }
    }
    return raw;
}

// Lists parents before children, which refreshActive relies on when it reads a parent's fresh
// flag.
static void collect(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (auto* c : o->children()) collect(c, out);
}

// Does `f` to the object and everything below it, parents first.
template <class F>
static void visit(GameObject* o, const F& f) {
    f(o);
    for (auto* c : o->children()) visit(c, f);
}

namespace {
// A list taken from the engine's spares for one walk and handed back emptied after it.
template <class T>
class SpareList {
public:
    // Swapping keeps the memory an earlier walk has reserved. A handler may start another walk
    // during this one; that walk takes a different spare or starts with an empty list.
    explicit SpareList(std::vector<std::vector<T>>& spares) : spares_(spares) {
        if (!spares_.empty()) {
            list.swap(spares_.back());
            spares_.pop_back();
        }
    }
    ~SpareList() {
        list.clear();
        spares_.push_back(std::move(list));
    }
    SpareList(const SpareList&) = delete;
    SpareList& operator=(const SpareList&) = delete;
    std::vector<T> list;

private:
    std::vector<std::vector<T>>& spares_;
};
}  // namespace

// The whole subtree is marked live before the first handler runs, so a parent's onCreate already
// finds its children live. A root counts as having an active parent.
void Engine::goLive(GameObject* root) {
    visit(root, [](GameObject* o) { o->live_ = true; });
    refreshActive(root, root->parent_ ? root->parent_->activeInHierarchy_ : true);
}

void Engine::onActiveChanged(GameObject* obj) {
    // A hierarchy still being built is left alone; goLive works out its state later.
    if (!obj->live_) return;
    refreshActive(obj, obj->parent_ ? obj->parent_->activeInHierarchy_ : true);
}

// Brings the cached activeInHierarchy flags of a subtree up to date and runs creation,
// switch-on and switch-off handlers for every object whose state changed.
void Engine::refreshActive(GameObject* top, bool parentActive) {
    // Works in two passes: first all flags of the subtree, then the handlers. A handler thus sees
    // the final state of the whole subtree, and may change the tree without upsetting the walk,
    // which uses its own lists.
    SpareList<GameObject*> all(spareObjects_);
    collect(top, all.list);
    SpareList<std::pair<GameObject*, bool>> changes(spareChanges_);
    auto& changed = changes.list;
    for (auto* o : all.list) {
        // The parent's flag is already up to date here, as parents come first in the list. For the
        // top object the caller supplies it.
        bool pa = (o == top) ? parentActive : o->parent_->activeInHierarchy_;
        bool now = pa && o->activeSelf_ && o != resourceRoot_ && o->live_;
        if (now != o->activeInHierarchy_) {
            o->activeInHierarchy_ = now;
            changed.emplace_back(o, now);
        }
    }
    for (auto& [o, on] : changed) {
        indexTag(o, on);
        // A handler may attach components, so the size is read anew each time. attachComponent has
        // already created and switched on such a newcomer if the object is active, and the
        // created_ and on_ tests then pass over it.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (on) {
                if (!o->activeInHierarchy_) break;  // a handler switched it off again
                if (!c->created_) {
                    c->created_ = true;
                    guarded("create", [&] { c->onCreate(); });
                }
                if (c->enabled_ && !c->on_ && o->activeInHierarchy_) {
                    c->on_ = true;
                    guarded("switch on", [&] { c->onSwitchOn(); });
                    // Set-up happens once in a component's life, so switching on again later does
                    // not queue it.
                    if (!c->setUp_) needSetUp_.push_back({ObjectRef(c->object_), c});
                }
            } else if (c->on_) {
                c->on_ = false;
                // The component already counts as inactive here, so startRoutine refuses any
                // routine the switch-off handler tries to start.
                stopRoutines(c);
                guarded("switch off", [&] { c->onSwitchOff(); });
            }
        }
    }
}

void Engine::setComponentEnabled(Component* c, bool on) {
    // Recorded even when the object is inactive; refreshActive reads it when the object comes on.
    c->enabled_ = on;
    GameObject* o = c->object_;
    if (!o->live_ || !o->activeInHierarchy_) return;
    if (on && !c->on_) {
        c->on_ = true;
        guarded("switch on", [&] { c->onSwitchOn(); });
        if (!c->setUp_) needSetUp_.push_back({ObjectRef(c->object_), c});
    } else if (!on && c->on_) {
        c->on_ = false;
        stopRoutines(c);
        guarded("switch off", [&] { c->onSwitchOff(); });
    }
}

void Engine::TagList::add(uint64_t seq, GameObject* o) {
    // Entries are sorted by seq, that is by creation. A newly created object usually belongs at
    // the end, which needs no search.
    if (items.empty() || items.back().first < seq) {
        items.emplace_back(seq, o);
        return;
    }
    auto it = std::lower_bound(items.begin(), items.end(), seq,
                               [](const auto& e, uint64_t s) { return e.first < s; });
    // An object that was switched off and comes back can find its own blank entry. With entries 3,
    // 7 (blank) and 9, adding 7 refills the blank, while adding 8 inserts a new entry before 9.
    if (it != items.end() && it->first == seq) {
        if (!it->second) --blanks;
        it->second = o;
    } else {
        items.insert(it, {seq, o});
    }
}

void Engine::TagList::remove(uint64_t seq) {
    // Tries the entry right after the last removed one first, since a hierarchy being torn down
    // often leaves in creation order. The seq is checked, so a wrong guess only costs the binary
    // search.
    auto it = items.begin() + std::ptrdiff_t(std::min(lastRemoved + 1, items.size()));
    if (it == items.end() || it->first != seq)
        it = std::lower_bound(items.begin(), items.end(), seq,
                              [](const auto& e, uint64_t s) { return e.first < s; });
    if (it == items.end() || it->first != seq || !it->second) return;
    it->second = nullptr;
    lastRemoved = size_t(it - items.begin());
    // Squeezes when twice the blanks reach the size plus 16. In a list of 100 entries the 58th
    // blank does it (116 against 116); a list of fewer than 16 entries is never squeezed. This
    // spares moving the tail at each removal.
    if (++blanks * 2 < items.size() + 16) return;
    items.erase(std::remove_if(items.begin(), items.end(), [](const auto& e) { return !e.second; }),
                items.end());
    blanks = 0;
    lastRemoved = 0;
}

Engine::TagList& Engine::tagList(const std::string& tag) {
    // Remembers the last tag looked up, as runs of objects often share one. The kept pointer needs
    // the entries of tagIndex_ to stay in place when further tags are added.
    if (!lastTagList_ || tag != lastTag_) {
        lastTagList_ = &impl_->tagIndex_[tag];
        lastTag_ = tag;
    }
    return *lastTagList_;
}

void Engine::queueMoved(GameObject* obj, uint8_t watchers) {
    // Bit i of watchers stands for list moved_[i]: a value of 5 queues the object in lists 0 and
    // 2. Nothing here filters repeats, so passing a bit twice queues the object twice.
    for (int i = 0; i < kMoveWatchers; ++i)
        if (watchers & (1u << i)) moved_[i].push_back(ObjectRef(obj));
    obj->moveQueued_ |= watchers;
}

void Engine::indexTag(GameObject* obj, bool add) {
    indexTag(obj, obj->tag_, add);
}

void Engine::indexTag(GameObject* obj, const std::string& tag, bool add) {
    // Tag lists hold active objects: refreshActive adds and removes them as their state changes,
    // and destroyNow takes them out.
    TagList& l = tagList(tag);
    if (add) {
        l.add(obj->seq_, obj);
        if (l.places) joinPlaces(*l.places, obj);
    } else {
        l.remove(obj->seq_);
        if (l.places) places_.remove(obj);
    }
}

// Expects tag_ to hold the new tag already. An inactive object is in no list, and will be entered
// under its current tag when it becomes active.
void Engine::onTagChanged(GameObject* obj, const std::string& oldTag) {
    if (!obj->activeInHierarchy_) return;
    indexTag(obj, oldTag, false);
    indexTag(obj, obj->tag_, true);
}

GameObject* Engine::findWithTag(const std::string& tag) const {
    auto it = impl_->tagIndex_.find(tag);
    if (it == impl_->tagIndex_.end()) return nullptr;
    // The first entry that is not blank is the oldest active object with the tag.
    for (auto& [seq, o] : it->second.items)
        if (o) return o;
    return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = impl_->tagIndex_.find(tag);
    if (it == impl_->tagIndex_.end()) return out;
    out.reserve(it->second.size());
    for (auto& [seq, o] : it->second.items)
        if (o) out.push_back(o);
    return out;
}

size_t Engine::countWithTag(const std::string& tag) const {
    auto it = impl_->tagIndex_.find(tag);
    return it == impl_->tagIndex_.end() ? 0 : it->second.size();
}

GameObject* Engine::find(const std::string& path) const {
    // For "Level/Door/Handle" the root must be called "Level", and "Door/Handle" goes to its
    // findChild. If several active roots share the name, the search moves on to the next when one
    // has no such child.
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto* r : roots_) {
        if (r == resourceRoot_ || r->name_ != first || !r->activeInHierarchy_) continue;
        if (slash == std::string::npos) return r;
        if (auto* c = r->findChild(path.substr(slash + 1))) return c;
    }
    return nullptr;
}

std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> out;
    for (auto* r : roots_)
        if (r != resourceRoot_) out.push_back(r);
    return out;
}

void Engine::forEachComponent(GameObject* obj, FunctionRef<void(Component&)> f) {
    // Index loop: a handler may add components to the object.
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (!c->isActiveAndEnabled()) continue;
        guarded("handler", [&] { f(*c); });
    }
}

// ---- Copies -----------------------------------------------------------------------------

void RemapTable::seal() {
    // pairs keeps the order of copying, which finishCopy walks; bySource is the same content
    // sorted by address for remap's binary search. std::less is used because plain < gives no
    // guaranteed order for pointers to unrelated objects. Must run before remap.
    bySource = pairs;
    std::sort(bySource.begin(), bySource.end(), [](const auto& a, const auto& b) {
        return std::less<const GameObject*>()(a.first, b.first);
    });
}

// Returns the copy of an object inside the copied hierarchy and otherwise the argument itself.
// When A is copied with its child B, a reference to B turns into B's copy, while one to an outside
// object C stays C.
GameObject* RemapTable::remap(GameObject* o) const {
    auto it = std::lower_bound(bySource.begin(), bySource.end(), o,
                               [](const auto& e, const GameObject* k) {
                                   return std::less<const GameObject*>()(e.first, k);
                               });
    return it == bySource.end() || it->first != o ? o : it->second;
}

GameObject* Engine::copyHierarchy(GameObject* src, GameObject* parent, RemapTable& map) {
    // The copy may land inside its own source (a copy under the source itself): walk the
    // children the source had before (children are only ever appended while copying).
    size_t kids = src->children_.size();
    GameObject* o = newObject(src->name_, parent);
    o->tag_ = src->tag_;
    o->activeSelf_ = src->activeSelf_;
    o->localPos_ = src->localPos_;
    o->localRot_ = src->localRot_;
    o->localScale_ = src->localScale_;
    o->moved();
    map.add(src, o);
    o->children_.reserve(kids);
    o->components_.reserve(src->components_.size());
    // Components are created in the source's order, because finishCopy pairs them by index. Their
    // fields are still at their defaults at this point; only the enabled flag is taken over.
    for (auto& c : src->components_) {
        auto copy = c->type().create();
        copy->enabled_ = c->enabled_;
        Component* raw = copy.get();
        raw->object_ = o;
        enlist(raw);
        o->components_.push_back(std::move(copy));
    }
    // Goes by index because the new copy may have been appended to this very vector, which can
    // move its contents.
    for (size_t i = 0; i < kids; ++i) copyHierarchy(src->children_[i], o, map);
    return o;
}

void Engine::finishCopy(GameObject* root, RemapTable& map) {
    // Fields are copied once every object of the copy exists, so references between its parts can
    // be mapped whichever way they point. Going live comes last, so that onCreate finds the fields
    // filled in.
    map.seal();
    for (auto& [src, dst] : map.pairs)
        for (size_t i = 0; i < src->components_.size(); ++i) {
            auto& s = *src->components_[i];
            auto& d = *dst->components_[i];
            for (auto& f : s.type().fields) f.copy(d, s, map);
        }
    goLive(root);
}

GameObject* Engine::instantiate(GameObject* source, Vec3 position, Quat rotation) {
    if (!source) throw MissingObjectError("copy of a missing object");
    RemapTable map;
    GameObject* o = copyHierarchy(source, nullptr, map);
    o->setLocalPosition(position);
    o->setLocalRotation(rotation);
    // The copy is a root, while the local scale taken over by copyHierarchy was relative to the
    // source's parent. All of the placement is done before finishCopy, so creation handlers see
    // it.
    o->setLocalScale(source->lossyScale());
    o->moved();
    finishCopy(o, map);
    return o;
}

GameObject* Engine::instantiate(GameObject* source, GameObject* parent) {
    if (!source) throw MissingObjectError("copy of a missing object");
    RemapTable map;
    // Keeps the source's local position, rotation and scale, now relative to the new parent.
    GameObject* o = copyHierarchy(source, parent, map);
    finishCopy(o, map);
    return o;
}

GameObject* Engine::instantiate(const TemplateRef& t, Vec3 position, Quat rotation) {
    return instantiate(t.get(), position, rotation);
}

GameObject* Engine::instantiate(const TemplateRef& t, GameObject* parent) {
    return instantiate(t.get(), parent);
}

// ---- Destroy ------------------------------------------------------------------------

void Engine::destroy(GameObject* obj, float delay) {
    // Only queues; the object stays usable until flushDestroys. A delayed request leaves
    // destroyPending_ unset, so the object may still be destroyed earlier by another call, and the
    // delayed one then finds nothing to do.
    if (!obj || obj == resourceRoot_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({obj, time_.time + delay});
        return;
    }
    if (obj->destroyPending_) return;
    obj->destroyPending_ = true;
    pendingDestroys_.push_back({obj, 0});
}

// Asks for the memory a pass over a torn-down hierarchy reaches next: the object 12 places
// on, the list of components 8 on, the components 4 on. The objects of a scene lie scattered
// in memory, and without this each pass waits for every one of them in turn.
static void warmAhead(const std::vector<GameObject*>& all, size_t i, bool backwards) {
    auto at = [&](size_t k) -> const GameObject* {
        if (backwards) return i >= k ? all[i - k] : nullptr;
        return i + k < all.size() ? all[i + k] : nullptr;
    };
    // The distances are staggered because each fetch reads what the one before it brought in: the
    // list's address lies in the object, and the components' addresses lie in the list.
    if (const GameObject* o = at(12)) {
        __builtin_prefetch(o);
        __builtin_prefetch(reinterpret_cast<const char*>(o) + 64);
    }
    if (const GameObject* o = at(8)) __builtin_prefetch(o->components().data());
    if (const GameObject* o = at(4))
        for (auto& c : o->components()) __builtin_prefetch(c.get());
}

void Engine::destroyNow(GameObject* obj) {
    // Runs three passes over the subtree: switch-off, destruction handlers, then freeing. No
    // object is freed before all handlers have run, so they can still reach the other objects of
    // the hierarchy.
    SpareList<GameObject*> spare(spareObjects_);
    auto& all = spare.list;
    // Everything below goes too: systems tearing down need not re-arrange what is left.
    visit(obj, [&](GameObject* o) {
        o->destroyPending_ = true;
        all.push_back(o);
    });
    // Switch-off, then destruction handlers, parents before children.
    for (size_t i = 0; i < all.size(); ++i) {
        warmAhead(all, i, false);
        GameObject* o = all[i];
        if (o->activeInHierarchy_) {
            // Lowered before the handlers run, so that they cannot start new routines on this
            // object's components.
            o->activeInHierarchy_ = false;
            indexTag(o, false);
            for (auto& c : o->components_)
                if (c->on_) {
                    c->on_ = false;
                    stopRoutines(c.get());
                    guarded("switch off", [&] { c->onSwitchOff(); });
                }
        }
    }
    for (size_t i = 0; i < all.size(); ++i) {
        warmAhead(all, i, false);
        GameObject* o = all[i];
        for (auto& c : o->components_) {
            stopRoutines(c.get());
            // A component whose object was never active had no onCreate, so it gets no onDestroy.
            if (c->created_) guarded("destroy", [&] { c->onDestroy(); });
        }
        for (auto& s : systems_) s->onObjectDestroyed(*o);
    }
    // Only the top object has to be unlinked, as the links below it vanish with their objects.
    auto& siblings = obj->parent_ ? obj->parent_->children_ : roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), obj), siblings.end());
    // Frees children before parents. Components leave the lists while they still exist, since
    // delist writes to them, and the raised generation marks the slot's next object as a different
    // one.
    for (size_t i = all.size(); i-- > 0;) {
        warmAhead(all, i, true);
        GameObject* o = all[i];
        for (auto& c : o->components_) delist(c.get());
        Slot& s = slots_[o->index_];
        ++s.gen;
        freeSlots_.push_back(o->index_);
        --liveCount_;
        s.obj.reset();
    }
}

void Engine::flushDestroys() {
    // Destroy handlers may ask for further destroys: keep going until none are left.
    while (!pendingDestroys_.empty()) {
        // Taken out first, because handlers add to pendingDestroys_ while the batch is being
        // worked through.
        auto batch = std::move(pendingDestroys_);
        pendingDestroys_.clear();
        // The reference comes back null when the object already went along with an ancestor
        // destroyed earlier.
        for (auto& p : batch)
            if (GameObject* o = p.obj.get()) destroyNow(o);
    }
    // Squeezing is left to this point because it moves entries, and a step() walking the list by
    // index would miss or repeat some.
    for (int k = 0; k < 4; ++k) compact(lists_[k], k);
    for (auto& [t, l] : impl_->byType_) compact(l, kType);
}

// ---- Component lists ------------------------------------------------------------------

void Engine::enlist(Component* c) {
    // The position in each list is noted in the component, so that delist finds it without a
    // search. A list it does not join must have ~0u there.
    const ComponentType& t = c->type();
    auto put = [&](CompList& l, int kind) {
        c->listIndex_[kind] = uint32_t(l.items.size());
        l.items.push_back(c);
    };
    put(lists_[kAll], kAll);
    if (t.hasFrame) put(lists_[kFrame], kFrame);
    if (t.hasPhysicsStep) put(lists_[kPhysics], kPhysics);
    if (t.hasLateFrame) put(lists_[kLate], kLate);
    put(typeList(&t), kType);
}

void Engine::delist(Component* c) {
    auto drop = [&](CompList& l, int kind) {
        uint32_t i = c->listIndex_[kind];
        if (i == ~0u) return;
        // Blanked instead of erased, so the positions noted in the other components stay right.
        l.items[i] = nullptr;
        ++l.nulls;
        c->listIndex_[kind] = ~0u;
    };
    for (int k = 0; k < 4; ++k) drop(lists_[k], k);
    drop(typeList(&c->type()), kType);
}

// Squeezes out the entries of destroyed components once they are a quarter of the list.
void Engine::compact(CompList& l, int kind) {
    // Takes at least 256 nulls as well as a quarter of the list: 300 nulls in 1000 entries are
    // squeezed out, 300 in 1300 or 200 in 300 stay.
    if (l.nulls < 256 || l.nulls * 4 < l.items.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < l.items.size(); ++r)
        if (Component* c = l.items[r]) {
            c->listIndex_[kind] = uint32_t(w);
            l.items[w++] = c;
        }
    l.items.resize(w);
    l.nulls = 0;
}

// Hands out the engine's own list, so callers must skip null entries and expect it to change when
// components of the type are added or destroyed.
const std::vector<Component*>& Engine::componentsOfType(const ComponentType& t) const {
    static const std::vector<Component*> none;
    auto it = impl_->byType_.find(&t);
    return it == impl_->byType_.end() ? none : it->second.items;
}

// Calls a step on every set-up, switched-on component of the list that existed when the
// phase began, in creation order.
template <class F>
void Engine::step(CompList& l, const char* where, F&& call) {
    // The size is fixed up front, so components added by a handler wait for the next phase. Items
    // are read by index because adding can move the vector's contents.
    size_t n = l.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = l.items[i];
        if (c && c->setUp_ && c->on_) guarded(where, [&] { call(c); });
    }
}

// ---- Routines -----------------------------------------------------------------------

void Engine::scheduleRoutine(std::coroutine_handle<Routine::promise_type> h, double wake) {
    // A wake time of 0 or more queues a routine that has already begun. It does not touch
    // routineCount_, which goes up once at the start and down once at the end.
    if (wake >= 0) {
        routines_.push_back({h, wake, h.promise().owner});
        return;
    }
    // Start: run at once up to the first wait.
    h.promise().owner->routineCount_++;
    resumeRoutine(h);
}

void Engine::resumeRoutine(std::coroutine_handle<Routine::promise_type> h) {
    Component* owner = h.promise().owner;
    // Saved and put back because a running routine may start another one, which is resumed inside
    // this call.
    auto prevH = runningRoutine_;
    bool prevCancel = runningCancelled_;
    runningRoutine_ = h;
    runningCancelled_ = false;
    h.resume();
    bool cancelled = runningCancelled_;
    runningRoutine_ = prevH;
    runningCancelled_ = prevCancel;
    if (cancelled) {
        // Its owner was switched off while it ran: drop the wait it may have just queued.
        for (auto& r : routines_)
            if (r.h == h) r.h = {};
    }
    // A routine that is neither done nor cancelled is waiting, and its wait has queued the handle
    // again.
    if (h.done() || cancelled) {
        owner->routineCount_--;
        h.destroy();
    }
}

void Engine::stopRoutines(Component* owner) {
    if (owner->routineCount_ == 0) return;
    // A running coroutine must not be destroyed from within itself, so it is only marked here and
    // resumeRoutine frees it once it has suspended.
    if (runningRoutine_ && runningRoutine_.promise().owner == owner) runningCancelled_ = true;
    for (auto& r : routines_)
        if (r.owner == owner && r.h) {
            r.h.destroy();
            // Emptied, not erased, since runRoutines may be walking the list; it drops empty
            // entries at its end.
            r.h = {};
            owner->routineCount_--;
        }
}

void Engine::runRoutines() {
    // Only routines whose wait is over; waits queued while these run are seen next frame.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!routines_[i].h || routines_[i].wake > time_.time) continue;
        auto h = routines_[i].h;
        // Taken out before resuming, so that stopRoutines cannot destroy the routine while it
        // runs. A further wait makes a new entry.
        routines_[i].h = {};
        resumeRoutine(h);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& r) { return !r.h; }),
                    routines_.end());
}

// ---- Frame ----------------------------------------------------------------------------

void Engine::runSetUps() {
    // Set-ups may create components whose set-up then runs in the same pass.
    for (size_t i = 0; i < needSetUp_.size(); ++i) {
        // The object is checked before the component pointer is used, as the component is gone
        // with it.
        if (!needSetUp_[i].first.get()) continue;  // destroyed before its set-up
        Component* c = needSetUp_[i].second;
        // A component switched off and on again before its set-up is queued twice; setUp_ makes
        // the second entry harmless.
        if (c->setUp_ || !c->isActiveAndEnabled()) continue;
        c->setUp_ = true;
        guarded("set-up", [&] { c->onSetUp(); });
    }
    // Components switched off before their set-up are queued again when switched back on.
    needSetUp_.clear();
}

void Engine::frame(float dt) {
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    // A dt of 0.016 at a timeScale of 0.5 moves game time on by 0.008. At a timeScale of 0 physics
    // and timed waits stand still, while frame and late steps still run.
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    for (auto& s : systems_) guarded("input", [&] { s->onFrameBegin(*this); });
    runSetUps();

    // Physics: as many fixed steps as the scaled time owes, at most a few per frame so a
    // long frame cannot snowball.
    physicsAccumulator_ += time_.deltaTime;
    int steps = 0;
    // With a fixed step of 0.02, say, an accumulated 0.05 gives two steps and leaves 0.01 for the
    // next frame. The small tolerance keeps a rounding error from pushing a step that is due into
    // the next frame.
    while (physicsAccumulator_ >= Time::fixedDeltaTime - 1e-6f && steps < 8) {
        physicsAccumulator_ -= Time::fixedDeltaTime;
        ++steps;
        step(lists_[kPhysics], "physics step", [](Component* c) { c->onPhysicsStep(); });
        for (auto& s : systems_)
            guarded("physics", [&] { s->onPhysicsSimulate(*this, Time::fixedDeltaTime); });
        for (auto& s : systems_) guarded("contacts", [&] { s->onPhysicsDispatch(*this); });
        // Done after each step, so that the next one no longer meets objects destroyed in this
        // one.
        flushDestroys();
    }
    // Drops the time still owed once the limit is reached. A frame of 0.5 with a step of 0.02 owes
    // 25 steps, runs 8 and forgets the rest.
    if (steps == 8) physicsAccumulator_ = 0;

    // Sets up what the physics handlers created, so it takes part in this frame's step.
    runSetUps();
    step(lists_[kFrame], "frame step", [](Component* c) { c->onFrame(); });
    runRoutines();
    step(lists_[kLate], "late step", [](Component* c) { c->onLateFrame(); });

    if (!delayedDestroys_.empty()) {
        auto it =
            std::stable_partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                                  [&](const PendingDestroy& p) { return p.dueTime > time_.time; });
        // The partition put the due requests at the back in the order they were made. They are
        // moved out and passed to destroy, and the flush below carries them out.
        std::vector<PendingDestroy> due(it, delayedDestroys_.end());
        delayedDestroys_.erase(it, delayedDestroys_.end());
        for (auto& p : due) destroy(p.obj.get());
    }
    flushDestroys();

    // Loaded after the steps and destroys, when no component list is being walked. The request is
    // cleared first, so one made during loading stays for the next frame.
    if (impl_->pendingScene_) {
        std::string name = *impl_->pendingScene_;
        impl_->pendingScene_.reset();
        try {
            loadSceneNow(name);
        } catch (const std::exception& e) {
            log().error(std::string("scene \"") + name + "\": " + e.what());
        }
    }
    for (auto& s : systems_) guarded("render", [&] { s->onRender(*this); });
}

// ---- Scenes -----------------------------------------------------------------------------

std::string Engine::sceneFileName(const std::string& name) const {
    // Only a bare file name is accepted, as it is joined to the scenes folder below. An empty
    // result means there is no such scene.
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
        return {};
    std::error_code ec;
    fs::path dir = fs::path(opts_.assetsDir) / "scenes";
    if (fs::is_regular_file(dir / (name + ".json"), ec)) return name;
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // No exact match, so the folder is searched ignoring case, and the spelling on disk is
    // returned. A folder that cannot be read ends the loop at once and gives an empty result.
    std::string want = lower(name + ".json"), found;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (lower(file) != want || !it->is_regular_file(ec)) continue;
        if (!found.empty()) return {};  // "Shop" and "SHOP": which one is meant?
        // Cuts off the five characters of ".json": "Shop.json" becomes "Shop".
        found = file.substr(0, file.size() - 5);
    }
    return found;
}

void Engine::loadScene(const std::string& name) {
    if (!sceneExists(name)) {
        log().error("scene \"" + name + "\" does not exist; staying in \"" + sceneName_ + "\"");
        return;
    }
    // Only noted here and loaded at the end of the frame. A later request in the same frame
    // replaces this one.
    impl_->pendingScene_ = name;
}

std::string Engine::resourceFile(const std::string& path,
                                 std::initializer_list<const char*> exts) const {
    if (path.empty() || path.find("..") != std::string::npos || path[0] == '/' ||
        path.find('\\') != std::string::npos)
        return {};
    std::error_code ec;
    fs::path base = fs::path(opts_.assetsDir) / "resources";
    for (const char* ext : exts) {
        std::string p = (base / (path + ext)).string();
        // Each path is looked up on disk once and the answer kept, misses included, so a file that
        // appears later is not noticed. Extensions are tried in the order given, and the first one
        // found wins.
        auto [at, fresh] = impl_->resourceFiles_.try_emplace(p, false);
        if (fresh) at->second = fs::is_regular_file(p, ec);
        if (at->second) return p;
    }
    return {};
}

// Gives an empty reference where loadTemplate would throw, so callers must test the result.
TemplateRef Engine::tryLoadTemplate(const std::string& path) {
    // A template that failed once fails again: it is said once, not at every attempt.
    if (impl_->failedTemplates_.count(path)) return {};
    try {
        return loadTemplate(path);
    } catch (const std::exception& e) {
        log().error(e.what());
        impl_->failedTemplates_.insert(path);
        return {};
    }
}

}  // namespace chomp
