#pragma once
// Collision shapes, trigger volumes and their contacts, rigid bodies and ray casts.
//
// Shapes are components that follow their object's world transform (scale included) every
// physics step. While a trigger volume overlaps another shape, components on both objects get
// onContactBegin once, onContactStay every physics step and onContactEnd when the overlap
// ends, once per pair of shapes. Events are gathered during the simulation and dispatched
// after it in a stable order.
//
// The rules of the dispatch:
// - Only pairs with at least one trigger raise events; two solid shapes never do. Shapes on
//   the same object, or sharing one rigid body, never pair with each other.
// - Order: pairs sorted by (creation sequence of the first shape's object, index of the shape
//   among its object's components), then the same for the second shape; the first shape is
//   the one that sorts lower. Each pair's event goes to every component of the first shape's
//   object, then of the second's, each time with the other shape as argument.
// - A component gets an event only if it is active and enabled at the moment of delivery,
//   and only while its object's shape is still the one that was in the simulation when the
//   contact was found: a shape (or object) switched off by a handler, even if switched on
//   again in the same dispatch, gets no further events in that step. Its partners still get
//   the events already gathered for them.
// - Destroying is deferred to the end of the step: a destroyed object keeps taking part in
//   the rest of that step's events, then leaves the simulation.
// - A shape that leaves the simulation (object switched off or destroyed, shape disabled)
//   ends its contacts silently: no end event on either side. Back in the simulation, it gets
//   a new first contact with whatever it overlaps.
// - Shapes take the transform of their object at the start of each physics step; a shape
//   whose object game code moves in between is found at its new place from the next step on.
//   Field edits (a radius, a trigger flag, a body's mass or locks) count from the next step
//   on in the same way.
#include <optional>

#include "platform/core/engine.hpp"

namespace chomp {

class Rigidbody;

// A field of a shape or a body: reads like the value it holds, and an assignment that
// changes it tells the physics system, which looks again only at shapes and bodies that
// changed. There is deliberately no mutable reference to the value (`center.x = 1` does not
// compile: assign a whole vector).
template <class T, class Owner>
class PhysicsField {
public:
    PhysicsField(Owner* owner, T value) : value_(value), owner_(owner) {}
    PhysicsField(const PhysicsField&) = delete;
    PhysicsField& operator=(const PhysicsField& o) { return *this = o.value_; }
    PhysicsField& operator=(const T& v) {
        bool same = v == value_;
        value_ = v;
        if (!same) owner_->fieldEdited();
        return *this;
    }
    template <class U>
    PhysicsField& operator+=(const U& v) {
        return *this = T(value_ + v);
    }
    template <class U>
    PhysicsField& operator-=(const U& v) {
        return *this = T(value_ - v);
    }
    template <class U>
    PhysicsField& operator*=(const U& v) {
        return *this = T(value_ * v);
    }
    template <class U>
    PhysicsField& operator/=(const U& v) {
        return *this = T(value_ / v);
    }
    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    template <class U>
    friend bool operator==(const PhysicsField& a, const U& b) {
        return a.value_ == b;
    }

private:
    T value_;
    Owner* owner_;
};

class Collider : public Component {
public:
    template <class T>
    using Field = PhysicsField<T, Collider>;
    Field<Vec3> center{this, Vec3(0)};  // in the object's local space
    Field<bool> isTrigger{this, false};
    // `enabled()` (the component flag) switches the shape in and out of the simulation.

    Rigidbody* attachedRigidbody() const;  // on this object or a parent

    void onSwitchOn() override;
    void onSwitchOff() override;
    void onDestroy() override;

    // Implementation data of the physics system.
    struct Impl;
    Impl* impl = nullptr;
    void fieldEdited();  // wakes the shape for the next step
};

class BoxCollider : public Collider {
    CHOMP_COMPONENT(BoxCollider, "BoxCollider")
public:
    Field<Vec3> size{this, Vec3(1)};
    static void describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
    CHOMP_COMPONENT(SphereCollider, "SphereCollider")
public:
    Field<float> radius{this, 0.5f};
    static void describe(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
    CHOMP_COMPONENT(CapsuleCollider, "CapsuleCollider")
public:
    Field<float> radius{this, 0.5f};
    Field<float> height{this, 2.0f};
    Field<int> direction{this, 1};  // axis: 0 x, 1 y, 2 z
    static void describe(TypeBuilder<CapsuleCollider>& t);
};

// A body is simulated (moved by gravity, forces and collisions with solid shapes) unless it
// is kinematic or frozen on all six axes; otherwise physics never moves or turns it, and its
// shapes are obstacles that follow their object. Its solid shapes are those of its object
// and of descendants without a rigid body of their own. Game code may set the object's
// transform at any time; a simulated body then continues from there. A mass at or below
// zero counts as 0.01.
class Rigidbody : public Component {
    CHOMP_COMPONENT(Rigidbody, "Rigidbody")
public:
    template <class T>
    using Field = PhysicsField<T, Rigidbody>;
    Field<float> mass{this, 1.0f};
    Field<bool> isKinematic{this, false};
    Field<bool> useGravity{this, true};
    Field<bool> freezePositionX{this, false}, freezePositionY{this, false},
        freezePositionZ{this, false};
    Field<bool> freezeRotationX{this, false}, freezeRotationY{this, false},
        freezeRotationZ{this, false};
    void freezeAll(bool on);
    // A one-off force, applied as a force over the next physics step (not an impulse).
    void addForce(Vec3 force);
    Vec3 velocity() const;
    static void describe(TypeBuilder<Rigidbody>& t);

    void onSwitchOn() override;
    void onSwitchOff() override;
    void onDestroy() override;

    struct Impl;
    Impl* impl = nullptr;
    void fieldEdited();  // wakes the body for the next step
};

struct RayHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;      // the object of the shape hit
    GameObject* bodyObject = nullptr;  // the object of its rigid body, if any
    Vec3 point{0};
    float distance = 0;
};

class PhysicsSystem : public EngineSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    void onPhysicsSimulate(Engine&, float dt) override;
    void onPhysicsDispatch(Engine&) override;
    void onObjectDestroyed(GameObject&) override;
    Vec3 gravity{0, -9.81f, 0};
    // First shape hit along the ray, unlimited length. Triggers are skipped by default.
    // Shapes that hold the origin are not hit; disabled and switched-off shapes never are.
    // Shapes stand where the last physics step put them.
    std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, bool hitTriggers = false) const;
    // Number of shapes and dynamic bodies in the simulation (for tests and diagnostics).
    size_t shapeCount() const;
    size_t dynamicBodyCount() const;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

void registerPhysicsComponents(ComponentRegistry& r);

}  // namespace chomp
