// Physics components: their fields, their lifecycle hooks and the system's public face.
#include "platform/physics/physics.hpp"

#include "platform/data/fields.hpp"
#include "platform/physics/bullet_world.hpp"

namespace chomp {

namespace {

PhysicsSystem::Impl* systemOf(Component& c) {
    auto* s = c.engine().system<PhysicsSystem>();
    return s ? s->impl.get() : nullptr;
}

template <class T>
void describeCollider(TypeBuilder<T>& t) {
    t.template field<Vec3>("center", &T::center).template field<bool>("isTrigger", &T::isTrigger);
}

}  // namespace

// ---- Colliders -------------------------------------------------------------------------

Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject* o = object(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = componentCast<Rigidbody>(c.get()); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::onSwitchOn() {
    if (auto* s = systemOf(*this)) s->enter(*this);
}

void Collider::onSwitchOff() {
    if (impl) impl->sys->leave(*this);
}

void Collider::onDestroy() {
    if (impl) impl->sys->forget(*this);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    describeCollider(t);
    t.field("size", &BoxCollider::size);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    describeCollider(t);
    t.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    describeCollider(t);
    t.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

// ---- Rigid bodies ----------------------------------------------------------------------

void Rigidbody::freezeAll(bool on) {
    freezePositionX = freezePositionY = freezePositionZ = on;
    freezeRotationX = freezeRotationY = freezeRotationZ = on;
}

void Rigidbody::addForce(Vec3 force) {
    // A force that is not a number would poison the body for good: drop it.
    if (std::isfinite(force.x) && std::isfinite(force.y) && std::isfinite(force.z))
        pendingForce += force;
}

Vec3 Rigidbody::velocity() const {
    if (!impl || !impl->body) return Vec3(0);
    const btVector3& v = impl->body->getLinearVelocity();
    return Vec3(v.x(), v.y(), v.z());
}

void Rigidbody::onSwitchOn() {
    if (auto* s = systemOf(*this)) s->enter(*this);
}

void Rigidbody::onSwitchOff() {
    if (impl) impl->sys->leave(*this);
}

void Rigidbody::onDestroy() {
    if (impl) impl->sys->forget(*this);
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity)
        .field("freezePositionX", &Rigidbody::freezePositionX)
        .field("freezePositionY", &Rigidbody::freezePositionY)
        .field("freezePositionZ", &Rigidbody::freezePositionZ)
        .field("freezeRotationX", &Rigidbody::freezeRotationX)
        .field("freezeRotationY", &Rigidbody::freezeRotationY)
        .field("freezeRotationZ", &Rigidbody::freezeRotationZ);
}

// ---- System ----------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : impl(std::make_unique<Impl>()) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::onPhysicsSimulate(Engine&, float dt) {
    impl->gravity = gravity;
    impl->simulate(dt);
}

void PhysicsSystem::onPhysicsDispatch(Engine& e) {
    impl->dispatch(e);
}

void PhysicsSystem::onObjectDestroyed(GameObject& o) {
    for (auto& c : o.components()) {
        if (auto* col = componentCast<Collider>(c.get()); col && col->impl)
            impl->forget(*col);
        else if (auto* rb = componentCast<Rigidbody>(c.get()); rb && rb->impl)
            impl->forget(*rb);
    }
}

std::optional<RayHit> PhysicsSystem::raycast(Vec3 origin, Vec3 direction, bool hitTriggers) const {
    return impl->raycast(origin, direction, hitTriggers);
}

size_t PhysicsSystem::shapeCount() const {
    return impl->colliders.size();
}
size_t PhysicsSystem::dynamicBodyCount() const {
    return impl->simulatedBodies.size();
}

void registerPhysicsComponents(ComponentRegistry& r) {
    r.add<BoxCollider>();
    r.add<SphereCollider>();
    r.add<CapsuleCollider>();
    r.add<Rigidbody>();
}

}  // namespace chomp
