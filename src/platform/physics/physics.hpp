#pragma once
// Collision shapes, trigger volumes and their contacts, rigid bodies and ray casts.
//
// Shapes are components that follow their object's world transform (scale included) every
// physics step. While a trigger volume overlaps another shape, components on both objects get
// onContactBegin once, onContactStay every physics step and onContactEnd when the overlap
// ends, once per pair of shapes. Events are gathered during the simulation and dispatched
// after it in a stable order.
#include <optional>

#include "platform/core/engine.hpp"

namespace chomp {

class Rigidbody;

class Collider : public Component {
public:
    Vec3 center{0};   // in the object's local space
    bool isTrigger = false;
    // `enabled()` (the component flag) switches the shape in and out of the simulation.

    Rigidbody* attachedRigidbody() const;  // on this object or a parent
    // Implementation data of the physics system.
    struct Impl;
    Impl* impl = nullptr;
};

class BoxCollider : public Collider {
    CHOMP_COMPONENT(BoxCollider)
public:
    Vec3 size{1};
    static void describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
    CHOMP_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    static void describe(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
    CHOMP_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // axis: 0 x, 1 y, 2 z
    static void describe(TypeBuilder<CapsuleCollider>& t);
};

class Rigidbody : public Component {
    CHOMP_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    void freezeAll(bool on);
    // A one-off force, applied as a force over the next physics step (not an impulse).
    void addForce(Vec3 force);
    Vec3 velocity() const;
    static void describe(TypeBuilder<Rigidbody>& t);
    struct Impl;
    Impl* impl = nullptr;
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
    std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, bool hitTriggers = false) const;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

void registerPhysicsComponents(ComponentRegistry& r);

}  // namespace chomp
