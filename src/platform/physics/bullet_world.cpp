#include "platform/physics/bullet_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include "platform/core/engine_access.hpp"

namespace chomp {

namespace {

constexpr float kMinSize = 1e-4f;  // shapes never shrink to nothing: Bullet needs some volume
constexpr float kMinMass = 0.01f;
constexpr float kInf = std::numeric_limits<float>::infinity();

btVector3 bt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
btQuaternion bt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Vec3 vec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
Quat quat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
// The reach of a shape in the world: its centre and its size on each axis.
constexpr float kMaxWorld = 1e6f;
constexpr float kMinExtent = 1e-6f;  // of the object's world scale

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(Quat q) {
    return finite(Vec3(q.x, q.y, q.z)) && std::isfinite(q.w);
}
bool finite(const btVector3& v) {
    return finite(vec(v));
}

ShapeParams paramsOf(const Collider& c, ShapeKind k) {
    ShapeParams p;
    p.center = c.center;
    p.trigger = c.isTrigger;
    switch (k) {
        case ShapeKind::Box:
            p.size = static_cast<const BoxCollider&>(c).size;
            break;
        case ShapeKind::Sphere:
            p.radius = static_cast<const SphereCollider&>(c).radius;
            break;
        case ShapeKind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            p.radius = cap.radius;
            p.height = cap.height;
            p.direction = cap.direction;
            break;
        }
    }
    return p;
}

bool isCollider(const Component& c) {
    const ComponentType* t = &c.type();
    return t == &ComponentType::of<SphereCollider>() || t == &ComponentType::of<BoxCollider>() ||
           t == &ComponentType::of<CapsuleCollider>();
}

bool simulatedBody(const Rigidbody& r) {
    bool allFrozen = r.freezePositionX && r.freezePositionY && r.freezePositionZ &&
                     r.freezeRotationX && r.freezeRotationY && r.freezeRotationZ;
    return !r.isKinematic && !allFrozen;
}

float massOf(const Rigidbody& r) {
    float m = r.mass;
    return (m > 0 && std::isfinite(m)) ? m : kMinMass;
}

Rigidbody::Impl* findBody(GameObject* o) {
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = componentCast<Rigidbody>(c.get()); rb && rb->impl && rb->impl->inWorld)
                return rb->impl;
    return nullptr;
}

template <class T>
void swapRemove(std::vector<T*>& v, T* item, size_t T::*index) {
    size_t i = item->*index;
    v[i] = v.back();
    v[i]->*index = i;
    v.pop_back();
}

// Sorts into the order of the system's lists, which is the order a pass over every shape
// or body took: Bullet's results depend on the order objects are updated in.
template <class T>
void sortByWorldIndex(std::vector<T*>& v) {
    auto before = [](const T* x, const T* y) { return x->worldIndex < y->worldIndex; };
    if (!std::is_sorted(v.begin(), v.end(), before)) std::sort(v.begin(), v.end(), before);
}

// Takes the woken items still in the simulation, in that order (by their list index, so
// that sorting reads no item).
template <class T>
void takeWoken(std::vector<T*>& woken, std::vector<std::pair<size_t, T*>>& out) {
    out.clear();
    for (T* x : woken) {
        x->woken = false;
        if (x->inWorld) out.emplace_back(x->worldIndex, x);
    }
    woken.clear();
    std::sort(out.begin(), out.end());
}

// Ray against an axis-aligned box: the stretch [t0, t1] of the ray inside it.
bool slab(const btVector3& o, const btVector3& d, const btVector3& mn, const btVector3& mx,
          float& t0, float& t1) {
    t0 = -kInf;
    t1 = kInf;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < mn[i] || o[i] > mx[i]) return false;
            continue;
        }
        float a = (mn[i] - o[i]) / d[i], b = (mx[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// Entry of a ray whose origin lies outside the sphere; d has unit length.
bool raySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t) {
    btVector3 m = o - c;
    float b = m.dot(d), cc = m.dot(m) - r * r;
    if (cc <= 0 || b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return true;
}

// Exact entry distance of a ray into a shape, in the shape's own frame. A shape that holds
// the origin is not hit.
bool rayShape(const Collider::Impl& c, Vec3 origin, Vec3 dir, float& t) {
    const btTransform& tr = c.co.getWorldTransform();
    btVector3 o = tr.invXform(bt(origin));
    btVector3 d = bt(dir) * tr.getBasis();
    switch (c.kind) {
        case ShapeKind::Box: {
            float t0, t1;
            if (!slab(o, d, -c.half, c.half, t0, t1) || t0 < 0) return false;
            t = t0;
            return true;
        }
        case ShapeKind::Sphere:
            return raySphere(o, d, btVector3(0, 0, 0), c.radius, t);
        case ShapeKind::Capsule: {
            int k = c.axis;
            float r = c.radius, hh = c.halfHeight;
            btVector3 onAxis(0, 0, 0);
            onAxis[k] = std::clamp(float(o[k]), -hh, hh);
            if ((o - onAxis).length2() <= r * r) return false;
            float best = kInf;
            btVector3 op = o, dp = d;
            op[k] = 0;
            dp[k] = 0;
            float A = dp.dot(dp), B = op.dot(dp), C = op.dot(op) - r * r;
            if (A > 1e-12f) {
                float disc = B * B - A * C;
                if (disc >= 0) {
                    float s = (-B - std::sqrt(disc)) / A;
                    if (s >= 0 && std::fabs(o[k] + s * d[k]) <= hh) best = s;
                }
            }
            for (float sign : {-1.0f, 1.0f}) {
                btVector3 cap(0, 0, 0);
                cap[k] = sign * hh;
                float s;
                if (raySphere(o, d, cap, r, s) && s < best) best = s;
            }
            if (best == kInf) return false;
            t = best;
            return true;
        }
    }
    return false;
}

bool sameOrder(const PhysicsSystem::Impl::Pair& x, const PhysicsSystem::Impl::Pair& y) {
    return x.a.seq == y.a.seq && x.a.index == y.a.index && x.b.seq == y.b.seq &&
           x.b.index == y.b.index && x.a.entry == y.a.entry && x.b.entry == y.b.entry;
}

bool pairBefore(const PhysicsSystem::Impl::Pair& x, const PhysicsSystem::Impl::Pair& y) {
    return std::tie(x.a.seq, x.a.index, x.b.seq, x.b.index, x.a.entry, x.b.entry) <
           std::tie(y.a.seq, y.a.index, y.b.seq, y.b.index, y.a.entry, y.b.entry);
}

// Like Bullet's default, but a pair of shapes that did not change since its last test keeps
// its answer, and the answer for shapes is always fresh (no contact points carried over).
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto& self = static_cast<Dispatcher&>(d);
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    bool shapes = a->getUserIndex() == kShapeTag && b->getUserIndex() == kShapeTag;
    if (shapes) {
        auto* ia = static_cast<const Collider::Impl*>(a->getUserPointer());
        auto* ib = static_cast<const Collider::Impl*>(b->getUserPointer());
        if (pair.m_algorithm && ia->dirtyStep != self.step && ib->dirtyStep != self.step) return;
        // Shapes whose exact boxes are apart do not touch, whatever their wider bounds say.
        const BroadphaseBounds &x = ia->bounds, &y = ib->bounds;
        if (x.tightMin.x() > y.tightMax.x() || y.tightMin.x() > x.tightMax.x() ||
            x.tightMin.y() > y.tightMax.y() || y.tightMin.y() > x.tightMax.y() ||
            x.tightMin.z() > y.tightMax.z() || y.tightMin.z() > x.tightMax.z()) {
            if (pair.m_algorithm) {
                self.scratch.resize(0);
                pair.m_algorithm->getAllContactManifolds(self.scratch);
                for (int i = 0; i < self.scratch.size(); ++i) self.scratch[i]->clearManifold();
            }
            return;
        }
    }
    if (!d.needsCollision(a, b)) return;
    btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
    if (!pair.m_algorithm)
        pair.m_algorithm = d.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return;
    if (shapes) {
        self.scratch.resize(0);
        pair.m_algorithm->getAllContactManifolds(self.scratch);
        for (int i = 0; i < self.scratch.size(); ++i) self.scratch[i]->clearManifold();
    }
    btManifoldResult result(&wa, &wb);
    pair.m_algorithm->processCollision(&wa, &wb, info, &result);
}

}  // namespace

int maskOf(int group) {
    switch (group) {
        case kTriggerGroup:
            return kTriggerGroup | kSolidGroup | kCarriedGroup;
        case kSolidGroup:
            return kTriggerGroup | kBodyGroup;
        case kCarriedGroup:
            return kTriggerGroup;
        case kBodyGroup:
            return kSolidGroup | kBodyGroup;
        default:
            return 0;
    }
}

Pose worldPose(const GameObject& o) {
    Pose p{o.localPosition(), o.localRotation(), o.localScale()};
    for (const GameObject* q = o.parent(); q; q = q->parent()) {
        p.pos = q->localPosition() + q->localRotation() * (q->localScale() * p.pos);
        p.rot = q->localRotation() * p.rot;
        p.scale = q->localScale() * p.scale;
        p.chain = (p.chain ^ reinterpret_cast<uintptr_t>(q)) * 0x100000001b3ull;
    }
    return p;
}

void setBoxHalfExtents(btBoxShape& box, const btVector3& h) {
    // Bullet keeps the box's size without its margin; a small box gets a small margin.
    float m = std::min(0.04f, 0.1f * std::min({h.x(), h.y(), h.z()}));
    box.setMargin(m);
    box.setImplicitShapeDimensions(h - btVector3(m, m, m));
}

void CapsuleShape::set(int axis, float radius, float halfHeight) {
    m_upAxis = axis;
    btVector3 d(radius, radius, radius);
    d[axis] = halfHeight;
    m_implicitShapeDimensions = d;
    m_collisionMargin = radius;
}

Dispatcher::Dispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {
    setNearCallback(&nearCallback);
    boxSphere_.m_swapped = true;
    registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox_);
    registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere_);
}

namespace {

// A collision object's place in the order of the scene: its object's creation, then the
// shape's component (a body comes after its object's shapes).
std::pair<uint64_t, uint32_t> orderKey(const btCollisionObject* co) {
    if (co->getUserIndex() == kShapeTag) {
        auto* c = static_cast<const Collider::Impl*>(co->getUserPointer());
        return {c->seq, c->index};
    }
    auto* b = static_cast<const Rigidbody::Impl*>(co->getUserPointer());
    return {b->owner->gameObject().creationSeq(), UINT32_MAX};
}

}  // namespace

void Dispatcher::orderBodyManifolds() {
    struct Entry {
        std::pair<uint64_t, uint32_t> lo, hi;
        btPersistentManifold* m;
    };
    std::vector<int> slots;
    std::vector<Entry> entries;
    for (int i = 0; i < m_manifoldsPtr.size(); ++i) {
        btPersistentManifold* m = m_manifoldsPtr[i];
        if (m->getBody0()->getUserIndex() != kBodyTag && m->getBody1()->getUserIndex() != kBodyTag)
            continue;
        auto a = orderKey(m->getBody0()), b = orderKey(m->getBody1());
        if (b < a) std::swap(a, b);
        slots.push_back(i);
        entries.push_back({a, b, m});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return std::tie(x.lo, x.hi) < std::tie(y.lo, y.hi);
    });
    for (size_t k = 0; k < slots.size(); ++k) {
        m_manifoldsPtr[slots[k]] = entries[k].m;
        entries[k].m->m_index1a = slots[k];
    }
}

World::World(Dispatcher* d, btDbvtBroadphase* b, btConstraintSolver* s, btCollisionConfiguration* c,
             const std::vector<btRigidBody*>& simulated)
    : btDiscreteDynamicsWorld(d, b, s, c), broadphase_(*b), dispatcher_(*d), simulated_(simulated) {
    setForceUpdateAllAabbs(false);
    setGravity(btVector3(0, 0, 0));  // each body gets its own, see updateBody
}

// Bullet's own update of a moving body's bounds, placed as shapes are.
void World::updateAabbs() {
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    for (auto* b : simulated_) {
        if (!b->isActive()) continue;
        btVector3 mn, mx;
        const btCollisionShape& shape = *b->getCollisionShape();
        shape.getAabb(b->getWorldTransform(), mn, mx);
        if (getDispatchInfo().m_useContinuous) {
            // The box swept to where the body is heading this step.
            btTransform next;
            b->predictIntegratedTransform(getDispatchInfo().m_timeStep, next);
            btVector3 mn2, mx2;
            shape.getAabb(next, mn2, mx2);
            mn.setMin(mn2);
            mx.setMax(mx2);
        }
        mn -= threshold;
        mx += threshold;
        if (!((mx - mn).length2() < btScalar(1e12))) {  // not a number, too, as Bullet's own
            b->setActivationState(DISABLE_SIMULATION);  // flung out of any sensible world
            continue;
        }
        place(*b, static_cast<Rigidbody::Impl*>(b->getUserPointer())->bounds, mn, mx);
    }
}

void World::performDiscreteCollisionDetection() {
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    if (!simulated_.empty()) dispatcher_.orderBodyManifolds();
}

void World::place(btCollisionObject& co, BroadphaseBounds& b, const btVector3& mn,
                  const btVector3& mx) {
    // Eight steps of motion ahead, at most the shape's own size (or two units for a small
    // one): a step that jumps far is a teleport, not a pace to plan for.
    constexpr float kLeadSteps = 8, kMinLeadCap = 2;
    bool inside = b.placed && b.fatMin.x() <= mn.x() && b.fatMin.y() <= mn.y() &&
                  b.fatMin.z() <= mn.z() && mx.x() <= b.fatMax.x() && mx.y() <= b.fatMax.y() &&
                  mx.z() <= b.fatMax.z();
    if (!inside) {
        b.fatMin = mn;
        b.fatMax = mx;
        if (b.moved && b.lastStep + 1 >= step) {  // it moved the step before too
            for (int i = 0; i < 3; ++i) {
                float cap = std::max(mx[i] - mn[i], kMinLeadCap);
                b.fatMin[i] += std::clamp((mn[i] - b.tightMin[i]) * kLeadSteps, -cap, 0.0f);
                b.fatMax[i] += std::clamp((mx[i] - b.tightMax[i]) * kLeadSteps, 0.0f, cap);
            }
        }
    }
    b.tightMin = mn;
    b.tightMax = mx;
    b.lastStep = step;
    b.moved = b.placed;  // not on entry: what a new shape's set-up changes is no pace
    b.placed = true;
    // Within its box Bullet only notes that it moved (it stays in the tree of moving shapes);
    // outside, it re-inserts it with its new box and looks for new neighbours.
    broadphase_.setAabb(co.getBroadphaseHandle(), b.fatMin, b.fatMax, m_dispatcher1);
}

// ---- Entering and leaving --------------------------------------------------------------

PhysicsSystem::Impl::Impl() {
    // Moving shapes get bounds that reach ahead by their own motion (World::place), not
    // Bullet's, which reach ahead by the shape's size on every axis.
    broadphase.setVelocityPrediction(0);
    // Pairs whose bounds parted are dropped within the step, not a tenth of them a step:
    // lingering pairs are each tested by the narrowphase every step.
    broadphase.m_cupdates = 100;
    // Bullet refines its tree of still shapes by re-inserting 1 % of them every step for a
    // while after any shape settles there, which with walkers settling all the time is every
    // step: in a large city that is dozens of scattered tree walks a step for nothing, as
    // rebalance() rebuilds the tree whole after loads. One re-insertion a step is the least.
    broadphase.m_fupdates = 0;
}

PhysicsSystem::Impl::~Impl() {
    for (auto* b : allBodies) {
        if (b->body) world.removeRigidBody(b->body.get());
        b->owner->impl = nullptr;
        delete b;
    }
    for (auto* c : allColliders) {
        if (c->inBroadphase) world.removeCollisionObject(&c->co);
        c->owner->impl = nullptr;
        delete c;
    }
}

void PhysicsSystem::Impl::enter(Collider& col) {
    Collider::Impl* c = col.impl;
    if (!c) {
        c = new Collider::Impl;
        c->sys = this;
        c->owner = &col;
        if (componentCast<SphereCollider>(&col)) {
            c->kind = ShapeKind::Sphere;
            c->shape = std::make_unique<btSphereShape>(0.5f);
        } else if (componentCast<CapsuleCollider>(&col)) {
            c->kind = ShapeKind::Capsule;
            c->shape = std::make_unique<CapsuleShape>();
        } else {
            c->kind = ShapeKind::Box;
            c->shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        }
        c->co.setCollisionShape(c->shape.get());
        c->co.setUserPointer(c);
        c->co.setUserIndex(kShapeTag);
        c->co.forceActivationState(DISABLE_DEACTIVATION);
        c->allIndex = allColliders.size();
        allColliders.push_back(c);
        col.impl = c;
    }
    if (c->inWorld) return;
    c->inWorld = true;
    c->entry = nextEntry++;
    if (entriesSinceRebalance++ == 0) firstPendingEntryStep = step;
    lastEntryStep = step;
    c->seq = col.gameObject().creationSeq();
    c->index = uint32_t(componentIndex(&col));
    c->worldIndex = colliders.size();
    colliders.push_back(c);
    EngineAccess::watchMoves(col.gameObject(), EngineAccess::kWatchPhysics, true);
    c->synced = false;
    attach(*c, findBody(col.object()));
    sync(*c);
}

void PhysicsSystem::Impl::leave(Collider& col) {
    Collider::Impl* c = col.impl;
    if (!c || !c->inWorld) return;
    if (c->inBroadphase) {
        world.removeCollisionObject(&c->co);
        c->inBroadphase = false;
    }
    c->inWorld = false;
    swapRemove(colliders, c, &Collider::Impl::worldIndex);
    attach(*c, nullptr);
    bool watched = false;
    for (auto& comp : col.gameObject().components())
        if (isCollider(*comp)) {
            auto* other = static_cast<Collider&>(*comp).impl;
            watched = watched || (other && other->inWorld);
        }
    if (!watched) EngineAccess::watchMoves(col.gameObject(), EngineAccess::kWatchPhysics, false);
}

void PhysicsSystem::Impl::forget(Collider& col) {
    Collider::Impl* c = col.impl;
    if (!c) return;
    leave(col);
    if (c->woken) swapRemove(wokenShapes, c, &Collider::Impl::wokenIndex);
    swapRemove(allColliders, c, &Collider::Impl::allIndex);
    col.impl = nullptr;
    delete c;
}

void PhysicsSystem::Impl::enter(Rigidbody& rb) {
    Rigidbody::Impl* b = rb.impl;
    if (!b) {
        b = new Rigidbody::Impl;
        b->sys = this;
        b->owner = &rb;
        b->allIndex = allBodies.size();
        allBodies.push_back(b);
        rb.impl = b;
    }
    if (b->inWorld) return;
    b->inWorld = true;
    b->simulated = false;
    b->shapeDirty = true;
    b->pendingForce = Vec3(0);
    b->worldIndex = bodies.size();
    bodies.push_back(b);
    wake(*b);
    attachSubtree(rb.gameObject());
}

void PhysicsSystem::Impl::leave(Rigidbody& rb) {
    Rigidbody::Impl* b = rb.impl;
    if (!b || !b->inWorld) return;
    dropBody(*b);
    if (b->simulated) simulatedList.erase(std::find(simulatedList.begin(), simulatedList.end(), b));
    b->simulated = false;
    b->inWorld = false;
    swapRemove(bodies, b, &Rigidbody::Impl::worldIndex);
    // Shapes below go to the next body up, unless they are being destroyed with this one.
    if (!rb.gameObject().destroyPending()) attachSubtree(rb.gameObject());
    for (auto* c : std::vector<Collider::Impl*>(b->carried)) attach(*c, nullptr);
}

void PhysicsSystem::Impl::forget(Rigidbody& rb) {
    Rigidbody::Impl* b = rb.impl;
    if (!b) return;
    leave(rb);
    if (b->woken) swapRemove(wokenBodies, b, &Rigidbody::Impl::wokenIndex);
    swapRemove(allBodies, b, &Rigidbody::Impl::allIndex);
    rb.impl = nullptr;
    delete b;
}

void PhysicsSystem::Impl::attachSubtree(GameObject& root) {
    std::vector<Collider*> list;
    root.getComponentsInChildren<Collider>(list, true);
    for (auto* col : list)
        if (col->impl && col->impl->inWorld) attach(*col->impl, findBody(col->object()));
}

void PhysicsSystem::Impl::attach(Collider::Impl& c, Rigidbody::Impl* b) {
    if (c.body == b) return;
    if (Rigidbody::Impl* old = c.body) {
        old->carried.erase(std::remove(old->carried.begin(), old->carried.end(), &c),
                           old->carried.end());
        old->shapeDirty = true;
        // The body's compound may hold this shape: rebuild it now, not at the next step.
        if (old->body) rebuildBody(*old, old->body->getWorldTransform());
    }
    c.body = b;
    if (b) {
        b->carried.push_back(&c);
        b->shapeDirty = true;
    }
    wake(c);  // its group may change
}

void PhysicsSystem::Impl::wake(Collider::Impl& c) {
    if (!c.owner->isTrigger) solidMovedStep = step;  // rays read the flag as it stands
    if (c.woken || !c.inWorld) return;
    c.woken = true;
    c.wokenIndex = wokenShapes.size();
    wokenShapes.push_back(&c);
}

void PhysicsSystem::Impl::wake(Rigidbody::Impl& b) {
    if (b.woken || !b.inWorld) return;
    b.woken = true;
    b.wokenIndex = wokenBodies.size();
    wokenBodies.push_back(&b);
}

// ---- Keeping Bullet in step with the scene -----------------------------------------------

void PhysicsSystem::Impl::resize(Collider::Impl& c) {
    Vec3 s = glm::abs(c.pose.scale);
    const ShapeParams& p = c.params;
    switch (c.kind) {
        case ShapeKind::Box: {
            Vec3 h = glm::max(0.5f * glm::abs(p.size) * s, Vec3(kMinSize));
            if (!finite(h)) return;
            c.half = bt(h);
            setBoxHalfExtents(static_cast<btBoxShape&>(*c.shape), c.half);
            break;
        }
        case ShapeKind::Sphere: {
            float r = std::max(std::fabs(p.radius) * std::max({s.x, s.y, s.z}), kMinSize);
            if (!std::isfinite(r)) return;
            c.radius = r;
            static_cast<btSphereShape&>(*c.shape).setUnscaledRadius(r);
            break;
        }
        case ShapeKind::Capsule: {
            int k = std::clamp(p.direction, 0, 2);
            float r =
                std::max(std::fabs(p.radius) * std::max(s[(k + 1) % 3], s[(k + 2) % 3]), kMinSize);
            float hh = std::max(0.0f, 0.5f * std::fabs(p.height) * s[k] - r);
            if (!std::isfinite(r) || !std::isfinite(hh)) return;
            c.axis = k;
            c.radius = r;
            c.halfHeight = hh;
            static_cast<CapsuleShape&>(*c.shape).set(k, r, hh);
            break;
        }
    }
}

void PhysicsSystem::Impl::sync(Collider::Impl& c) {
    Collider& col = *c.owner;
    // Most shapes stand still: their pose is worked out again only when their object moved.
    const GameObject& obj = col.gameObject();
    Pose p = c.synced && c.poseStamp == obj.transformStamp() ? c.pose : worldPose(obj);
    c.poseStamp = obj.transformStamp();
    ShapeParams sp = paramsOf(col, c.kind);
    if (c.synced && p.chain != c.pose.chain) attach(c, findBody(col.object()));  // re-parented
    int group =
        sp.trigger ? kTriggerGroup : (c.body && c.body->simulated ? kCarriedGroup : kSolidGroup);
    if (c.synced && c.inBroadphase && group == c.group && p == c.pose && sp == c.params) return;
    bool resized = !c.synced || !(sp == c.params) || p.scale != c.pose.scale;
    c.synced = true;
    c.pose = p;
    c.params = sp;
    if (resized) {
        resize(c);
        if (c.body) c.body->shapeDirty = true;
    }
    Vec3 origin = p.pos + p.rot * (p.scale * sp.center);
    bool sizeOk = std::isfinite(c.radius) && std::isfinite(c.halfHeight) && finite(c.half);
    bool ok = finite(origin) && finite(p.rot) && finite(p.scale) && finite(sp.center) && sizeOk;
    // Bullet squares and cubes these: past kMaxWorld its tree overflows and corrupts itself.
    // A shape shrunk to a point has nothing to touch, and thousands of them in one place
    // would swamp the pair search.
    const float scale =
        std::max({std::fabs(p.scale.x), std::fabs(p.scale.y), std::fabs(p.scale.z)});
    const float reach = scale * std::max({std::fabs(sp.radius), 0.5f * std::fabs(sp.height),
                                          0.5f * std::fabs(sp.size.x), 0.5f * std::fabs(sp.size.y),
                                          0.5f * std::fabs(sp.size.z)});
    ok = ok && scale >= kMinExtent && reach <= kMaxWorld && std::fabs(origin.x) <= kMaxWorld &&
         std::fabs(origin.y) <= kMaxWorld && std::fabs(origin.z) <= kMaxWorld;
    if (!ok) {
        // A transform that is not a number would corrupt the broadphase: leave it out.
        if (c.inBroadphase) {
            world.removeCollisionObject(&c.co);
            c.inBroadphase = false;
            if (c.body) c.body->shapeDirty = true;
        }
        return;
    }
    btTransform t(bt(p.rot), bt(origin));
    if (group != kTriggerGroup) solidMovedStep = step;
    c.co.setWorldTransform(t);
    c.co.setInterpolationWorldTransform(t);
    if (!c.inBroadphase || group != c.group) {
        if (c.inBroadphase) world.removeCollisionObject(&c.co);
        int flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        if (group != kSolidGroup) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.co.setCollisionFlags(flags);
        c.group = group;
        world.addCollisionObject(&c.co, group, maskOf(group));
        c.inBroadphase = true;
        // Bullet entered it with its exact box.
        c.shape->getAabb(t, c.bounds.tightMin, c.bounds.tightMax);
        c.bounds.fatMin = c.bounds.tightMin;
        c.bounds.fatMax = c.bounds.tightMax;
        c.bounds.lastStep = step;
        c.bounds.placed = true;
        c.bounds.moved = false;
        if (c.body) c.body->shapeDirty = true;
    } else {
        btVector3 mn, mx;
        c.shape->getAabb(t, mn, mx);
        world.place(c.co, c.bounds, mn, mx);
    }
    c.dirtyStep = dirtyTarget;
}

void PhysicsSystem::Impl::syncWoken(Engine& e) {
    EngineAccess::takeMoved(e, EngineAccess::kWatchPhysics, movedObjects);
    for (const ObjectRef& r : movedObjects)
        if (GameObject* o = r.get())
            for (auto& comp : o->components())
                if (isCollider(*comp))
                    if (auto* c = static_cast<Collider&>(*comp).impl) wake(*c);
    takeWoken(wokenShapes, shapesToSync);
    for (auto [index, c] : shapesToSync) {
        sync(*c);
        // A pose or size that is not a number never equals itself: such a shape is synced
        // again every step, as it would be if nothing slept.
        if (!(c->pose == c->pose) || !(c->params == c->params)) wake(*c);
    }
}

void PhysicsSystem::Impl::rebuildBody(Rigidbody::Impl& b, const btTransform& at) {
    bool had = bool(b.body);
    if (had) world.removeRigidBody(b.body.get());
    auto compound = std::make_unique<btCompoundShape>(false);
    for (auto* c : b.carried) {
        if (!c->inWorld || !c->inBroadphase || c->params.trigger) continue;
        c->rel = at.inverseTimes(c->co.getWorldTransform());
        compound->addChildShape(c->rel, c->shape.get());
    }
    btCollisionShape* shape = compound.get();
    int mask = maskOf(kBodyGroup);
    if (compound->getNumChildShapes() == 0) {
        // Nothing solid to collide with: a small stand-in that meets nothing.
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
        shape = b.placeholder.get();
        mask = 0;
    }
    float m = massOf(*b.owner);
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(m, inertia);
    if (!had) {
        btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, shape, inertia);
        b.body.reset(new btRigidBody(info));
        b.body->setWorldTransform(at);
        b.body->setInterpolationWorldTransform(at);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kBodyTag);
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        simulatedBodies.push_back(b.body.get());
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(m, inertia);
        b.body->updateInertiaTensor();
    }
    b.compound = std::move(compound);
    b.appliedMass = m;
    world.addRigidBody(b.body.get(), kBodyGroup, mask);
    b.bounds.placed = false;
    b.body->activate(true);
    b.shapeDirty = false;
}

void PhysicsSystem::Impl::dropBody(Rigidbody::Impl& b) {
    if (!b.body) return;
    world.removeRigidBody(b.body.get());
    simulatedBodies.erase(std::remove(simulatedBodies.begin(), simulatedBodies.end(), b.body.get()),
                          simulatedBodies.end());
    b.body.reset();
    b.compound.reset();
    b.appliedMass = -1;
    b.shapeDirty = true;
}

void PhysicsSystem::Impl::updateBody(Rigidbody::Impl& b) {
    Rigidbody& rb = *b.owner;
    Pose p = worldPose(rb.gameObject());
    btTransform at(bt(p.rot), bt(p.pos));
    if (!finite(p.pos) || !finite(p.rot)) return;
    if (!b.body) {
        rebuildBody(b, at);
        b.lastPos = p.pos;
        b.lastRot = p.rot;
    } else {
        // A carried shape moved within its body (game code moved a child, or a size changed).
        for (auto* c : b.carried) {
            if (b.shapeDirty) break;
            if (!c->inBroadphase || c->params.trigger) continue;
            btTransform rel = at.inverseTimes(c->co.getWorldTransform());
            if ((rel.getOrigin() - c->rel.getOrigin()).length2() > 1e-8f ||
                std::fabs(rel.getRotation().dot(c->rel.getRotation())) < 1 - 1e-6f)
                b.shapeDirty = true;
        }
        if (b.shapeDirty) rebuildBody(b, at);
        if (p.pos != b.lastPos || p.rot != b.lastRot) {
            // Game code placed the object: the body goes on from there.
            b.body->setWorldTransform(at);
            b.body->setInterpolationWorldTransform(at);
            b.body->activate(true);
            b.lastPos = p.pos;
            b.lastRot = p.rot;
        }
    }
    btRigidBody& body = *b.body;
    float m = massOf(rb);
    if (m != b.appliedMass) {
        btVector3 inertia(0, 0, 0);
        body.getCollisionShape()->calculateLocalInertia(m, inertia);
        body.setMassProps(m, inertia);
        body.updateInertiaTensor();
        b.appliedMass = m;
    }
    body.setLinearFactor(btVector3(rb.freezePositionX ? 0 : 1, rb.freezePositionY ? 0 : 1,
                                   rb.freezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(rb.freezeRotationX ? 0 : 1, rb.freezeRotationY ? 0 : 1,
                                    rb.freezeRotationZ ? 0 : 1));
    body.setGravity(rb.useGravity ? bt(gravity) : btVector3(0, 0, 0));
    if (b.pendingForce != Vec3(0)) {
        body.applyCentralForce(bt(b.pendingForce));
        body.activate(true);
    }
    b.pendingForce = Vec3(0);
}

// ---- One step --------------------------------------------------------------------------

void PhysicsSystem::Impl::rebalance() {
    // Top-down, with small bottom-up leaves: Bullet's default of 128 costs the cube of that
    // per leaf group (some 20 ms for a few thousand shapes).
    broadphase.m_sets[0].optimizeTopDown(8);
    broadphase.m_sets[1].optimizeTopDown(8);
}

void PhysicsSystem::Impl::simulate(Engine& e, float dt) {
    ++step;
    world.step = step;
    dirtyTarget = step;
    dispatcher.step = step;
    // Bullet's tree of bounds degrades as shapes are added one by one (a scene load, a
    // spawner): rebuild it once a good part of the scene is new and has settled in the
    // broadphase's fixed set (two steps after entering), at most once a second while
    // entries keep coming.
    size_t enough = std::max<size_t>(64, colliders.size() / 8);
    bool settled = step > lastEntryStep + 2;
    bool due = step >= lastRebalanceStep + 50 && step > firstPendingEntryStep + 2;
    if (entriesSinceRebalance >= enough && (settled || due)) {
        rebalance();
        entriesSinceRebalance = 0;
        lastRebalanceStep = step;
    }

    // Bodies whose fields changed: simulated or not. A body's shapes change their group with
    // it.
    takeWoken(wokenBodies, bodiesToCheck);
    for (auto [index, b] : bodiesToCheck) {
        bool was = b->simulated;
        b->simulated = simulatedBody(*b->owner);
        if (!b->simulated) {
            dropBody(*b);
            b->pendingForce = Vec3(0);  // a fixed body ignores forces
        }
        if (b->simulated == was) continue;
        if (b->simulated)
            simulatedList.push_back(b);
        else
            simulatedList.erase(std::find(simulatedList.begin(), simulatedList.end(), b));
        for (auto* c : b->carried) wake(*c);
    }
    syncWoken(e);
    sortByWorldIndex(simulatedList);
    for (auto* b : simulatedList) updateBody(*b);

    if (!simulatedBodies.empty() && dt > 0)
        world.stepSimulation(dt, 0);
    else
        world.performDiscreteCollisionDetection();
    dirtyTarget = step + 1;

    // Objects follow their simulated bodies; their shapes follow at once, for ray casts.
    for (auto* b : simulatedList) {
        if (!b->body || !b->body->isActive()) continue;
        const btTransform& t = b->body->getWorldTransform();
        GameObject& o = b->owner->gameObject();
        o.setPosition(vec(t.getOrigin()));
        o.setRotation(quat(t.getRotation()));
        Pose p = worldPose(o);
        b->lastPos = p.pos;
        b->lastRot = p.rot;
        for (auto* c : std::vector<Collider::Impl*>(b->carried))
            if (c->inWorld) sync(*c);
    }
    gatherContacts();
}

bool PhysicsSystem::Impl::valid(const Side& s) {
    if (!s.obj.get()) return false;
    const Collider::Impl* i = s.col->impl;
    return i && i->inWorld && i->entry == s.entry;
}

void PhysicsSystem::Impl::gatherContacts() {
    cur.clear();
    auto sideOf = [](Collider::Impl& c) {
        return Side{ObjectRef(c.owner->object()), c.owner, c.entry, c.seq, c.index};
    };
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // Most pairs in the broadphase do not touch: look at the manifold before its objects.
        bool touching = false;
        for (int j = 0; j < m->getNumContacts() && !touching; ++j)
            touching = m->getContactPoint(j).getDistance() <= 0;
        if (!touching) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (a->getUserIndex() != kShapeTag || b->getUserIndex() != kShapeTag) continue;
        auto* ia = static_cast<Collider::Impl*>(a->getUserPointer());
        auto* ib = static_cast<Collider::Impl*>(b->getUserPointer());
        if (!ia->params.trigger && !ib->params.trigger) continue;
        if (ia->owner->object() == ib->owner->object()) continue;
        if (ia->body && ia->body == ib->body) continue;
        Pair p{sideOf(*ia), sideOf(*ib)};
        if (std::tie(p.b.seq, p.b.index) < std::tie(p.a.seq, p.a.index)) std::swap(p.a, p.b);
        cur.push_back(p);
    }
    std::sort(cur.begin(), cur.end(), pairBefore);
    cur.erase(std::unique(cur.begin(), cur.end(), sameOrder), cur.end());

    events.clear();
    size_t i = 0, j = 0;
    while (i < prev.size() || j < cur.size()) {
        if (j == cur.size() || (i < prev.size() && pairBefore(prev[i], cur[j]))) {
            // Gone from the overlaps; a shape that left the simulation ends silently.
            if (valid(prev[i].a) && valid(prev[i].b)) events.push_back({prev[i], Kind::End});
            ++i;
        } else if (i == prev.size() || pairBefore(cur[j], prev[i])) {
            events.push_back({cur[j++], Kind::Begin});
        } else {
            events.push_back({cur[j++], Kind::Stay});
            ++i;
        }
    }
    prev.swap(cur);
}

void PhysicsSystem::Impl::dispatch(Engine& e) {
    std::vector<Event> list;
    list.swap(events);
    auto deliver = [&e](const Side& self, const Side& other, Kind kind) {
        GameObject* obj = self.obj.get();
        if (!obj || !valid(self) || !other.obj.get()) return;
        Collider& otherShape = *other.col;
        // Index loop: a handler may add components to the object.
        for (size_t i = 0; i < obj->components().size(); ++i) {
            Component& comp = *obj->components()[i];
            if (!comp.isActiveAndEnabled()) continue;
            e.guarded("contact", [&] {
                switch (kind) {
                    case Kind::Begin:
                        comp.onContactBegin(otherShape);
                        break;
                    case Kind::Stay:
                        comp.onContactStay(otherShape);
                        break;
                    case Kind::End:
                        comp.onContactEnd(otherShape);
                        break;
                }
            });
            if (!valid(self)) return;  // switched off by a handler on the same object
        }
    };
    for (auto& ev : list) {
        deliver(ev.pair.a, ev.pair.b, ev.kind);
        deliver(ev.pair.b, ev.pair.a, ev.kind);
    }
}

// ---- Ray casts -------------------------------------------------------------------------

namespace {

// A ray as the tree walk tests it, four lanes at a time (x, y, z and one left idle): its
// origin and 1 / direction, a huge number for a zero component.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Mask __attribute__((vector_size(16)));

struct TreeRay {
    Lanes o, inv;
    TreeRay(const btVector3& origin, const btVector3& d) {
        for (int k = 0; k < 3; ++k) {
            o[k] = origin[k];
            inv[k] = d[k] == 0 ? 1e30f : 1 / d[k];
        }
        o[3] = inv[3] = 0;
    }
    static Lanes load(const btVector3& v) {
        Lanes l;
        std::memcpy(&l, v.m_floats, sizeof l);
        return l;
    }
    // Where it enters a node's box (at 0 when it starts inside), if it does before `limit`.
    bool enters(const btDbvtVolume& v, float limit, float& t) const {
        Lanes a = (load(v.Mins()) - o) * inv, b = (load(v.Maxs()) - o) * inv;
        Mask first = a < b;  // lanes of all ones where a is the nearer side
        Lanes near = Lanes((Mask(a) & first) | (Mask(b) & ~first));
        Lanes far = Lanes((Mask(b) & first) | (Mask(a) & ~first));
        float lo = std::max(std::max(near[0], near[1]), std::max(near[2], 0.0f));
        float hi = std::min(std::min(far[0], far[1]), std::min(far[2], limit));
        t = lo;
        return lo <= hi;
    }
};

}  // namespace

// Walks both of the broadphase's trees, the nearer child of each node first, testing each
// shape as its leaf comes up; a node that starts farther than the nearest hit so far is not
// opened. Of two shapes hit at the same distance the first in the scene's order wins, so that
// the answer does not hang on the shape of the trees.
std::optional<RayHit> PhysicsSystem::Impl::raycast(Vec3 origin, Vec3 direction, bool hitTriggers) {
    float len = glm::length(direction);
    if (!finite(origin) || !std::isfinite(len) || len < 1e-12f) return std::nullopt;
    Vec3 d = direction / len;
    const btVector3 o = bt(origin);
    const TreeRay ray(o, bt(d));
    float best = kInf;
    Collider::Impl* hit = nullptr;
    auto& stack = rayStack;
    stack.clear();
    // Bullet keeps shapes placed within the last two steps in a tree of their own; when those
    // are all triggers a ray that skips triggers need not walk it.
    const bool movingSolids = step < solidMovedStep + 3;
    for (const btDbvt& tree : broadphase.m_sets) {
        if (&tree == &broadphase.m_sets[0] && !movingSolids && !hitTriggers) continue;
        float t;
        if (!tree.m_root || !ray.enters(tree.m_root->volume, best, t)) continue;
        stack.emplace_back(t, tree.m_root);
        while (!stack.empty()) {
            auto [entry, node] = stack.back();
            stack.pop_back();
            if (entry > best) continue;
            // Down the nearer child, the other kept for later.
            while (node->isinternal()) {
                const btDbvtNode* n0 = node->childs[0];
                const btDbvtNode* n1 = node->childs[1];
                float t0, t1;
                bool in0 = ray.enters(n0->volume, best, t0);
                bool in1 = ray.enters(n1->volume, best, t1);
                if (in0 && in1) {
                    if (t1 < t0) {
                        std::swap(n0, n1);
                        std::swap(t0, t1);
                    }
                    stack.emplace_back(t1, n1);
                    node = n0;
                } else if (in0 || in1) {
                    node = in0 ? n0 : n1;
                } else {
                    node = nullptr;
                    break;
                }
            }
            if (!node) continue;
            auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (co->getUserIndex() != kShapeTag) continue;
            auto* c = static_cast<Collider::Impl*>(co->getUserPointer());
            // The flag is read as it stands now: it may have been set since the last step.
            if (!c->inWorld || (c->owner->isTrigger && !hitTriggers)) continue;
            float t0, t1;
            if (!slab(o, bt(d), c->bounds.tightMin, c->bounds.tightMax, t0, t1) || t1 < 0 ||
                t0 > best)
                continue;
            float t;
            if (!rayShape(*c, origin, d, t) || t > best) continue;
            if (t < best || !hit || std::tie(c->seq, c->index) < std::tie(hit->seq, hit->index)) {
                best = t;
                hit = c;
            }
        }
    }
    if (!hit) return std::nullopt;
    RayHit r;
    r.collider = hit->owner;
    r.object = hit->owner->object();
    Rigidbody* rb = hit->owner->attachedRigidbody();
    r.bodyObject = rb ? rb->object() : nullptr;
    r.point = origin + d * best;
    r.distance = best;
    return r;
}

}  // namespace chomp
