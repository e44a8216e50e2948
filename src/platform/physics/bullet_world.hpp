#pragma once
// The Bullet side of the physics system, shared by the physics sources only.
//
// Every enabled shape is one Bullet collision object (a "proxy") that follows its game
// object. Trigger pairs are found by Bullet's broadphase and narrowphase; a proxy is only
// re-synced when it was woken: its object moved (the engine lists watched objects that
// moved), a shape field was assigned, or its body changed. A pair is only tested again when
// one of its proxies changed, so a still scene costs nothing per shape. Simulated rigid
// bodies are separate Bullet bodies whose compound shape holds their solid shapes; they are
// visited every step, the other bodies only when their fields change.
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/physics.hpp"

namespace chomp {

// Collision groups. Triggers meet every shape; solid shapes of fixed bodies meet triggers
// and simulated bodies; solid shapes carried by a simulated body meet triggers only (the
// body stands for them physically); simulated bodies meet fixed solid shapes and each other.
enum : int {
    kTriggerGroup = 1 << 6,
    kSolidGroup = 1 << 7,
    kCarriedGroup = 1 << 8,
    kBodyGroup = 1 << 9,
};
int maskOf(int group);

// What a Bullet collision object stands for (its user index).
enum : int { kShapeTag = 1, kBodyTag = 2 };

// World position, rotation and scale, composed the way GameObject composes them, and a
// signature of the object's ancestors (so that re-parenting is noticed).
struct Pose {
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
    Vec3 scale{1};
    uint64_t chain = 0;
    bool operator==(const Pose&) const = default;
};
Pose worldPose(const GameObject& o);

enum class ShapeKind { Box, Sphere, Capsule };

// Where a collision object stands in Bullet's broadphase. A shape that keeps moving stands
// there in a box that reaches ahead of it by a few steps of its own motion (each face by how
// far that face went in the last step), so it is re-inserted only every few steps; one
// placed somewhere after standing still (a teleport, a spawn) gets its exact box. The box
// follows the motion, not the size: a large shape that grows slowly widens little.
struct BroadphaseBounds {
    btVector3 tightMin{0, 0, 0}, tightMax{0, 0, 0};  // the exact box at the last update
    btVector3 fatMin{0, 0, 0}, fatMax{0, 0, 0};      // the box it stands in
    uint64_t lastStep = 0;                           // step of the last update
    bool placed = false;                             // since it entered the broadphase
    bool moved = false;                              // the last update moved it
};

// The shape fields of a collider, compared at each sync to notice edits.
struct ShapeParams {
    Vec3 center{0};
    Vec3 size{0};
    float radius = 0;
    float height = 0;
    int direction = 0;
    bool trigger = false;
    bool operator==(const ShapeParams&) const = default;
};

// Shapes are resized in place, so that a growing shape needs no new allocation. Bullet keeps
// the capsule's size in protected members.
void setBoxHalfExtents(btBoxShape& box, const btVector3& h);

class CapsuleShape : public btCapsuleShape {
public:
    CapsuleShape() { set(1, 0.5f, 0.5f); }
    void set(int axis, float radius, float halfHeight);
};

struct Collider::Impl {
    PhysicsSystem::Impl* sys = nullptr;
    Collider* owner = nullptr;
    ShapeKind kind = ShapeKind::Box;
    btCollisionObject co;
    std::unique_ptr<btConvexInternalShape> shape;
    // Exact size in world units: box half extents; sphere or capsule radius; capsule half
    // length of its straight part along `axis`.
    btVector3 half{0, 0, 0};
    float radius = 0;
    float halfHeight = 0;
    int axis = 1;

    bool inWorld = false;       // entered the simulation: switched on and enabled
    bool inBroadphase = false;  // in Bullet's world (not while its transform is not finite)
    size_t worldIndex = 0;      // in PhysicsSystem::Impl::colliders while inWorld
    size_t allIndex = 0;        // in PhysicsSystem::Impl::allColliders
    uint64_t entry = 0;         // new at every entry, so contacts of an old entry are told apart
    uint64_t seq = 0;           // order key: creation sequence of the object ...
    uint32_t index = 0;         // ... and index among its components
    int group = 0;
    bool synced = false;
    Pose pose;
    uint64_t poseStamp = 0;  // the object's transform stamp that `pose` was worked out at
    ShapeParams params;
    uint64_t dirtyStep = 0;  // step whose narrowphase must test this proxy's pairs
    bool woken = false;      // in PhysicsSystem::Impl::wokenShapes, at wokenIndex
    size_t wokenIndex = 0;
    Rigidbody::Impl* body = nullptr;               // nearest rigid body in the simulation
    btTransform rel = btTransform::getIdentity();  // place in its simulated body
    BroadphaseBounds bounds;
};

struct Rigidbody::Impl {
    PhysicsSystem::Impl* sys = nullptr;
    Rigidbody* owner = nullptr;
    bool inWorld = false;
    size_t worldIndex = 0;
    size_t allIndex = 0;
    std::vector<Collider::Impl*> carried;  // shapes whose nearest body this is
    bool simulated = false;                // then in PhysicsSystem::Impl::simulatedList
    bool woken = false;                    // in PhysicsSystem::Impl::wokenBodies, at wokenIndex
    size_t wokenIndex = 0;
    bool shapeDirty = true;
    Vec3 pendingForce{0};               // summed addForce calls, used up by the next physics step
    std::unique_ptr<btRigidBody> body;  // while simulated
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // stands in for a body without solid shapes
    float appliedMass = -1;
    BroadphaseBounds bounds;
    Vec3 lastPos{0};  // where physics last put the object, to notice game code moving it
    Quat lastRot{1, 0, 0, 0};
};

class Dispatcher : public btCollisionDispatcher {
public:
    explicit Dispatcher(btCollisionConfiguration* c);
    uint64_t step = 0;  // proxies whose dirtyStep equals this are tested again
    btManifoldArray scratch;
    // Puts the manifolds of simulated bodies in an order of their objects' own, in the
    // places they hold among all manifolds: the solver's results depend on that order, and
    // Bullet's follows when the broadphase found each pair.
    void orderBodyManifolds();

private:
    // Balls against boxes are the common case (eating volumes, crowds, bullets against
    // props): an exact test instead of the general convex one.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_, boxSphere_;
};

// Shapes are re-synced by the physics system itself, only when they change: Bullet's own
// pass over every object's bounds would wake the whole static scene every step.
class World : public btDiscreteDynamicsWorld {
public:
    World(Dispatcher* d, btDbvtBroadphase* b, btConstraintSolver* s, btCollisionConfiguration* c,
          const std::vector<btRigidBody*>& simulated);
    void updateAabbs() override;
    void performDiscreteCollisionDetection() override;
    // Moves an object's entry in the broadphase to its exact box `mn`..`mx`, the box
    // widened ahead of it as BroadphaseBounds describes.
    void place(btCollisionObject& co, BroadphaseBounds& b, const btVector3& mn,
               const btVector3& mx);
    uint64_t step = 0;

private:
    btDbvtBroadphase& broadphase_;
    Dispatcher& dispatcher_;
    const std::vector<btRigidBody*>& simulated_;
};

struct PhysicsSystem::Impl {
    Impl();
    ~Impl();

    struct Side {
        ObjectRef obj;
        Collider* col = nullptr;
        uint64_t entry = 0;
        uint64_t seq = 0;
        uint32_t index = 0;
    };
    struct Pair {
        Side a, b;  // a sorts first
    };
    enum class Kind { Begin, Stay, End };
    struct Event {
        Pair pair;
        Kind kind;
    };

    void enter(Collider& c);
    void leave(Collider& c);
    void forget(Collider& c);
    void enter(Rigidbody& r);
    void leave(Rigidbody& r);
    void forget(Rigidbody& r);

    // The next step syncs the shape, or looks at the body's fields again.
    void wake(Collider::Impl& c);
    void wake(Rigidbody::Impl& b);
    void simulate(Engine& e, float dt);
    void dispatch(Engine& e);
    std::optional<RayHit> raycast(Vec3 origin, Vec3 dir, bool hitTriggers);

    void sync(Collider::Impl& c);
    void syncWoken(Engine& e);  // the shapes woken since the last step, in `colliders` order
    void resize(Collider::Impl& c);
    void attachSubtree(GameObject& root);
    void attach(Collider::Impl& c, Rigidbody::Impl* b);
    void updateBody(Rigidbody::Impl& b);
    void rebuildBody(Rigidbody::Impl& b, const btTransform& at);
    void dropBody(Rigidbody::Impl& b);
    void gatherContacts();
    void rebalance();
    static bool valid(const Side& s);

    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::vector<btRigidBody*> simulatedBodies;
    World world{&dispatcher, &broadphase, &solver, &config, simulatedBodies};

    std::vector<Collider::Impl*> colliders;  // in the simulation
    std::vector<Collider::Impl*> allColliders;
    std::vector<Rigidbody::Impl*> bodies;  // in the simulation
    std::vector<Rigidbody::Impl*> allBodies;
    std::vector<Collider::Impl*> wokenShapes;
    std::vector<Rigidbody::Impl*> wokenBodies;
    std::vector<std::pair<size_t, Collider::Impl*>> shapesToSync;  // scratch of each step
    std::vector<std::pair<size_t, Rigidbody::Impl*>> bodiesToCheck;
    std::vector<Rigidbody::Impl*> simulatedList;  // in `bodies` order once a step has sorted it
    std::vector<ObjectRef> movedObjects;
    Vec3 gravity{0, -9.81f, 0};
    uint64_t step = 0;
    uint64_t solidMovedStep = 0;  // last step a shape that is not a trigger entered or moved
    uint64_t dirtyTarget = 1;
    uint64_t nextEntry = 1;
    size_t entriesSinceRebalance = 0;
    uint64_t lastEntryStep = 0;
    uint64_t firstPendingEntryStep = 0;
    uint64_t lastRebalanceStep = 0;
    std::vector<Pair> prev, cur;
    std::vector<Event> events;
    std::vector<std::pair<float, const btDbvtNode*>> rayStack;  // kept: no allocation a ray
};

}  // namespace chomp
