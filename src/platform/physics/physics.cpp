// Physics components: their fields, their lifecycle hooks and the system's public face.
#include "platform/physics/physics.hpp"

#include "platform/data/fields.hpp"
#include "platform/physics/bullet_world.hpp"

namespace chomp {

namespace {

// Gives null when the engine has no PhysicsSystem; the switch-on hooks then skip entering the
// simulation.
PhysicsSystem::Impl* systemOf(Component& c) {
    auto* s = c.engine().system<PhysicsSystem>();
    return s ? s->impl.get() : nullptr;
}

template <class T>
void describeCollider(TypeBuilder<T>& t) {
    // The field type is spelled out because center is inherited: &T::center is a pointer to a
    // member of Collider, not of T. The shapes' own fields below need no such help.
    t.template field<Collider::Field<Vec3>>("center", &T::center)
        .template field<Collider::Field<bool>>("isTrigger", &T::isTrigger);
}

}  // namespace

// Physics fields load, save and copy as the values they hold; a load or copy into a shape in
// the simulation wakes it like any assignment.
template <class T, class Owner>
struct FieldCodec<PhysicsField<T, Owner>> {
    static auto name() { return FieldCodec<T>::name(); }
    static void save(const PhysicsField<T, Owner>& v, Json& out) {
        FieldCodec<T>::save(v.get(), out);
    }
    static void load(PhysicsField<T, Owner>& v, const Json& j, LoadContext& c) {
        // The codec needs a plain variable, since a PhysicsField hands out no mutable reference.
        // It starts from the current value, so whatever the codec leaves unwritten keeps its old
        // content.
        T value = v.get();
        FieldCodec<T>::load(value, j, c);
        // This assignment wakes the owner only when the value differs: loading 0.5 over 0.5 wakes
        // nothing.
        v = value;
    }
    static void copy(PhysicsField<T, Owner>& d, const PhysicsField<T, Owner>& s,
                     const RemapTable& r) {
        // Only the value crosses over. The destination keeps its own owner, so the wake reaches
        // the component copied into.
        T value = d.get();
        FieldCodec<T>::copy(value, s.get(), r);
        d = value;
    }
};

// ---- Colliders -------------------------------------------------------------------------

Rigidbody* Collider::attachedRigidbody() const {
    // Starts at the shape's own object and climbs, so the nearest enabled body wins. A disabled
    // body is passed over and one on a parent can be found instead.
    for (GameObject* o = object(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = componentCast<Rigidbody>(c.get()); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::fieldEdited() {
    // Without impl there is nothing in the physics system to wake, so the edit just stays in the
    // field.
    if (impl) impl->sys->wake(*impl);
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
    // The chain runs right to left: Z takes the flag, then Y and X take their neighbour's value
    // through the field-to-field assignment, which leaves owners alone. Each lock that changes
    // wakes the body.
    freezePositionX = freezePositionY = freezePositionZ = on;
    freezeRotationX = freezeRotationY = freezeRotationZ = on;
}

void Rigidbody::addForce(Vec3 force) {
    // A force that is not a number would poison the body for good: drop it. A body out of
    // the simulation takes none (entering starts it with no force).
    if (!impl || !impl->inWorld) return;
    if (std::isfinite(force.x) && std::isfinite(force.y) && std::isfinite(force.z)) {
        // Calls add up until the next step: two of (0, 10, 0) give (0, 20, 0). The sum is not a
        // PhysicsField, so the wake must be explicit.
        impl->pendingForce += force;
        impl->sys->wake(*impl);  // a fixed body drops it at the next step
    }
}

void Rigidbody::fieldEdited() {
    if (impl) impl->sys->wake(*impl);
}

Vec3 Rigidbody::velocity() const {
    // The Bullet body exists only while simulated, so a kinematic or fully locked body reports
    // zero even while game code moves its object.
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
// Defaulted here, where bullet_world.hpp has completed Impl; the unique_ptr could not delete an
// incomplete type in the header.
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::onPhysicsSimulate(Engine& e, float dt) {
    // The public gravity is a plain vector that reports no edits, so it is copied before every
    // step and a change counts from the next one.
    impl->gravity = gravity;
    impl->simulate(e, dt);
}

void PhysicsSystem::onPhysicsDispatch(Engine& e) {
    impl->dispatch(e);
}

void PhysicsSystem::onObjectDestroyed(GameObject& o) {
    for (auto& c : o.components()) {
        // Components without physics data are skipped, so forget is only called on those that have
        // an impl.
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
    // Counts simulated bodies only; kinematic and fully locked ones are left out.
    return impl->simulatedBodies.size();
}

void registerPhysicsComponents(ComponentRegistry& r) {
    r.add<BoxCollider>();
    r.add<SphereCollider>();
    r.add<CapsuleCollider>();
    r.add<Rigidbody>();
}

}  // namespace chomp
