#include "platform/core/object.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <new>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/math_glm.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace chomp {

ObjectRef::ObjectRef(const GameObject* obj) {
    if (!obj) return;
    engine_ = obj->engine_;
    index_ = obj->index_;
    gen_ = obj->gen_;
}

// Looks the object up by slot and generation each time, so the result can turn null between calls.
// The engine is called here and must outlive the reference.
GameObject* ObjectRef::get() const {
    return engine_ ? engine_->resolve(index_, gen_) : nullptr;
}

GameObject* ObjectRef::operator->() const {
    GameObject* o = get();
    if (!o) throw MissingObjectError("reference to a destroyed or missing object");
    return o;
}

GameObject::~GameObject() {
    components_.clear();  // components go first: their destructors may still read the object
}

namespace {

// Freed blocks by size class, per thread (the engine and its objects belong to the thread that
// runs it; a block freed on another thread simply joins that thread's lists). Blocks are handed
// out last freed first, so a scene built right after one was torn down reuses warm memory.
// Under AddressSanitizer the pooled blocks are poisoned, so a use after free is still caught.
class BlockPool {
public:
    static constexpr size_t kGrain = 16, kClasses = 128;  // blocks of up to 2 KiB
    // Rounds up to whole grains: 40 bytes give class 3, a block of 48 bytes. Class 128 is the
    // largest pooled one.
    static size_t classOf(size_t size) { return (size + kGrain - 1) / kGrain; }

    ~BlockPool() {
        // Set before the lists go, so that an object freed later in the thread's exit takes the
        // plain delete path instead of joining a destroyed list.
        gone = true;
        for (size_t k = 0; k < free_.size(); ++k)
            for (void* p : free_[k]) {
                unpoison(p, k * kGrain);
                ::operator delete(p);
            }
    }
    void* take(size_t k) {
        auto& list = free_[k];
        // Allocates the full class size rather than the requested one, since the block may later
        // serve any request of its class.
        if (list.empty()) return ::operator new(k* kGrain);
        void* p = list.back();
        list.pop_back();
        unpoison(p, k * kGrain);
        // The block handed out next is written soon after: ask for its first lines now.
        if (!list.empty())
            for (size_t at = 0; at < std::min<size_t>(k * kGrain, 256); at += 64)
                __builtin_prefetch(static_cast<const char*>(list.back()) + at, 1);
        return p;
    }
    void give(void* p, size_t k) {
        poison(p, k * kGrain);
        free_[k].push_back(p);
    }
    static thread_local bool gone;  // after this thread's pool went: plain new and delete

private:
#if defined(__SANITIZE_ADDRESS__)
    static void poison(void* p, size_t n) {
        __asan_poison_memory_region(p, n);
    }
    static void unpoison(void* p, size_t n) {
        __asan_unpoison_memory_region(p, n);
    }
#else
    static void poison(void*, size_t) {}
    static void unpoison(void*, size_t) {}
#endif
    std::array<std::vector<void*>, kClasses + 1> free_;
};

thread_local bool BlockPool::gone = false;
thread_local BlockPool pool;

}  // namespace

void* GameObject::poolAllocate(size_t size) {
    size_t k = BlockPool::classOf(size);
    if (k > BlockPool::kClasses || BlockPool::gone) return ::operator new(size);
    return pool.take(k);
}

// size must be the one passed to poolAllocate, because it alone picks the list the block joins,
// and a wrong class would later hand out a block that is too small.
void GameObject::poolFree(void* p, size_t size) noexcept {
    size_t k = BlockPool::classOf(size);
    if (!p) return;
    if (k > BlockPool::kClasses || BlockPool::gone) {
        ::operator delete(p);
        return;
    }
    try {
        pool.give(p, k);
    } catch (...) {
        ::operator delete(p);  // no room to list it: give it back
    }
}

namespace {
uint64_t lastStamp = 0;
}  // namespace

void GameObject::moved() {
    // One stamp for the whole subtree; stamps only grow, so a kept stamp never comes back.
    stampAs(++lastStamp);
}

void GameObject::stampAs(uint64_t stamp) {
    stamp_ = stamp;
    // fresh holds the watchers that have not queued this object yet: watch bits 3 with queued bits
    // 1 leave 2. EngineAccess::takeMoved clears the queued bit, so the next move is reported
    // again.
    if (uint8_t fresh = moveWatch_ & ~moveQueued_) engine_->queueMoved(this, fresh);
    for (GameObject* c : children_) c->stampAs(stamp);
}

void GameObject::setTag(const std::string& t) {
    if (t == tag_) return;
    // Copied before the overwrite, because the engine is told the former tag while tag_ already
    // holds the new one.
    std::string old = tag_;
    tag_ = t;
    engine_->onTagChanged(this, old);
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    engine_->onActiveChanged(this);
}

void GameObject::setParent(GameObject* p, bool keepWorld) {
    // Refuses a parent inside this object's own subtree: the loops that follow parent_ up to the
    // root would never end.
    if (p == parent_ || p == this || (p && p->isDescendantOf(this))) return;
    // World values must be read before the links change, as they are worked out through the old
    // parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    auto& siblings = parent_ ? parent_->children_ : engine_->roots_;
    // The other siblings keep their order; this object goes to the end of its new list.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = p;
    (p ? p->children_ : engine_->roots_).push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        // Divides out the new parent's scale per axis: world scale 6 under a parent of 2 gives
        // local 3. An axis where the parent is 0 takes the world value undivided.
        Vec3 ps = p ? p->lossyScale() : Vec3(1);
        setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    // Needed without keepWorld too: the local values stay, but the world transform now follows
    // other ancestors.
    moved();
    engine_->onActiveChanged(this);
}

// Walks one level per name: "a/b" finds child a, then its child b. The first child with a matching
// name is taken and never reconsidered, so a second "a" that holds b is not searched. An empty
// path gives nullptr, not this object.
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* c : cur->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

GameObject* GameObject::root() {
    GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (auto* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

bool GameObject::isDescendantOf(const GameObject* other) const {
    for (auto* o = parent_; o; o = o->parent_)
        if (o == other) return true;
    return false;
}

namespace {

// a * b summed as glm sums it (each column's four terms left to right, no fused
// multiply-add), so the result is the same to the bit, but four rows at a time: glm's own
// product runs one float at a time and is most of what a moving object's matrices cost.
Mat4 product(const Mat4& a, const Mat4& b) {
    typedef float Lanes __attribute__((vector_size(16)));
    static_assert(sizeof(Mat4) == 4 * sizeof(Lanes));
    Lanes c[4], out[4];
    std::memcpy(c, &a, sizeof c);
    for (int j = 0; j < 4; ++j)
        out[j] = c[0] * b[j][0] + c[1] * b[j][1] + c[2] * b[j][2] + c[3] * b[j][3];
    Mat4 r;
    std::memcpy(&r, out, sizeof out);
    return r;
}

}  // namespace

Mat4 GameObject::localMatrix() const {
    Mat4 m = product(glm::translate(Mat4(1), localPos_), glm::mat4_cast(toGlm(localRot_)));
    return glm::scale(m, localScale_);
}

Mat4 GameObject::worldMatrix() const {
    static_assert(sizeof(Mat4) == sizeof(world_));
    if (matrixAt_ == stamp_) {
        Mat4 kept;
        std::memcpy(&kept, world_, sizeof(world_));
        return kept;
    }
    Mat4 m = localMatrix();
    for (auto* o = parent_; o; o = o->parent_) m = product(o->localMatrix(), m);
    std::memcpy(world_, &m, sizeof(world_));
    matrixAt_ = stamp_;
    return m;
}

// Uses the parent's matrix, so siblings share one kept result instead of each building its own.
Vec3 GameObject::position() const {
    if (!parent_) return localPos_;
    return Vec3(parent_->worldMatrix() * Vec4(localPos_, 1));
}

// Works per axis: with limit 100, old (1, 2, 3) and v (500, NaN, -7) give (100, 2, -7).
Vec3 GameObject::keptInside(Vec3 v, Vec3 old, float limit) {
    for (int i = 0; i < 3; ++i)
        v[i] = std::isfinite(v[i]) ? std::clamp(v[i], -limit, limit) : old[i];
    return v;
}

void GameObject::setLocalRotation(Quat q) {
    glm::quat g = toGlm(q);
    float len = glm::length(g);
    if (std::isfinite(len) && len > 1e-12f) localRot_ = fromGlm(g / len);
    moved();
}

void GameObject::setPosition(Vec3 p) {
    if (!parent_) {
        setLocalPosition(p);
        return;
    }
    // The inverse of the parent's matrix undoes its translation, rotation and scale together.
    setLocalPosition(Vec3(glm::inverse(parent_->worldMatrix()) * Vec4(p, 1)));
}

Quat GameObject::rotation() const {
    if (rotationAt_ == stamp_) return worldRot_;
    Quat q = localRot_;
    // Combines rotations alone; taking them from the world matrix would mix in scale.
    for (auto* o = parent_; o; o = o->parent_) q = o->localRot_ * q;
    worldRot_ = q;
    rotationAt_ = stamp_;
    return q;
}

void GameObject::setRotation(Quat q) {
    setLocalRotation(parent_ ? fromGlm(glm::inverse(toGlm(parent_->rotation())) * toGlm(q)) : q);
}

// Multiplies axis by axis and ignores rotations in between, so it is only approximate for a
// rotated child under an unevenly scaled parent.
Vec3 GameObject::lossyScale() const {
    Vec3 s = localScale_;
    for (auto* o = parent_; o; o = o->parent_) s *= o->localScale_;
    return s;
}

Vec3 GameObject::forward() const {
    return rotation() * Vec3(0, 0, 1);
}
Vec3 GameObject::right() const {
    return rotation() * Vec3(1, 0, 0);
}
Vec3 GameObject::up() const {
    return rotation() * Vec3(0, 1, 0);
}
Vec3 GameObject::transformPoint(Vec3 local) const {
    return Vec3(worldMatrix() * Vec4(local, 1));
}

// With several components of one type, the first in list order is returned.
Component* GameObject::getComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->type().name == typeName) return c.get();
    return nullptr;
}

Component* GameObject::addComponent(std::string_view typeName) {
    const ComponentType* t = registry().find(typeName);
    // An unknown name throws instead of returning null, unlike getComponent().
    if (!t) throw std::logic_error("unknown component type: " + std::string(typeName));
    return engine_->attachComponent(this, t->create());
}

// Gives the position that componentAt() turns back into the component. 0 is also the answer when
// the component is not in the list.
size_t componentIndex(const Component* c) {
    auto& list = c->gameObject().components();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == c) return i;
    return 0;
}

Component* componentAt(GameObject* o, size_t index) {
    if (!o || index >= o->components().size()) return nullptr;
    return o->components()[index].get();
}

}  // namespace chomp
