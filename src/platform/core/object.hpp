#pragma once
// Scene objects, their handles and their components.
//
// An object has a name, a tag, an own active flag, a parent and ordered children, a transform
// and components. It is active in the hierarchy when it and all its ancestors are switched
// on. Objects are owned by the Engine; game code holds ObjectRef / ComponentRef handles, which
// know whether their object still exists (slot index plus generation).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace chomp {

class Engine;
class GameObject;
class Component;
class ComponentType;

// Raised when code goes through a handle whose object no longer exists. The engine catches
// it around every handler, logs one line and carries on with the next handler.
class MissingObjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const GameObject* obj);  // NOLINT: handles convert from live objects freely

    GameObject* get() const;  // nullptr once the object is destroyed
    GameObject* operator->() const;
    GameObject& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const {
        return engine_ == o.engine_ && index_ == o.index_ && gen_ == o.gen_;
    }
    bool isNull() const { return engine_ == nullptr; }

private:
    friend class Engine;
    Engine* engine_ = nullptr;
    uint32_t index_ = 0;
    uint32_t gen_ = 0;
};

// A handle to a component of type T on a live object.
template <class T>
class ComponentRef {
public:
    using Type = T;
    ComponentRef() = default;
    ComponentRef(std::nullptr_t) {}
    ComponentRef(T* c);  // NOLINT
    T* get() const { return obj_.get() ? ptr_ : nullptr; }
    T* operator->() const {
        if (!get()) throw MissingObjectError("reference to a missing component");
        return ptr_;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ComponentRef& o) const { return get() == o.get(); }
    ObjectRef object() const { return obj_; }

private:
    ObjectRef obj_;
    T* ptr_ = nullptr;
};

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();
    // Objects and components take their memory from lists of freed blocks of their size, kept
    // across scene loads: a load frees and builds thousands of them at once.
    static void* operator new(size_t size) { return poolAllocate(size); }
    static void operator delete(void* p, size_t size) noexcept { poolFree(p, size); }
    static void* poolAllocate(size_t size);
    static void poolFree(void* p, size_t size) noexcept;

    Engine& engine() const { return *engine_; }
    ObjectRef ref() const { return ObjectRef(this); }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(const std::string& t);
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    // Survives scene loads (set on root objects; children follow their root).
    bool surviveLoads() const { return surviveLoads_; }
    void setSurviveLoads(bool s) { surviveLoads_ = s; }

    GameObject* parent() const { return parent_; }
    // Re-parents; keepWorld keeps the world position, rotation and scale.
    void setParent(GameObject* p, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<GameObject*>& children() const { return children_; }
    // A direct child by name, or a path "a/b/c" below this object; nullptr if none.
    GameObject* findChild(std::string_view nameOrPath) const;
    GameObject* root();
    // "Root/Child/Grandchild"
    std::string path() const;
    bool isDescendantOf(const GameObject* other) const;

    // Transform. Local values are relative to the parent. Every setter keeps the values
    // inside kMaxCoordinate and kMaxScale (clamped), and a value that is not a number
    // (a NaN or an infinity on some axis) leaves that axis, or the rotation, as it was.
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        localPos_ = keptInside(p, localPos_, kMaxCoordinate);
        moved();
    }
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s) {
        localScale_ = keptInside(s, localScale_, kMaxScale);
        moved();
    }
    Vec3 localEulerAngles() const { return quatToEuler(localRot_); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(eulerToQuat(deg)); }

    // What the engine and the physics library take: a position of a hundred thousand units
    // from the parent, a scale of ten thousand either way. Scene files are refused past these.
    static constexpr float kMaxCoordinate = 1e5f;
    static constexpr float kMaxScale = 1e4f;
    static Vec3 keptInside(Vec3 v, Vec3 old, float limit);
    // Changes whenever the object's place in the world may have changed: its own transform,
    // an ancestor's, or its parent. Equal stamps mean an unchanged world transform, so that
    // what was worked out from it can be kept.
    uint64_t transformStamp() const { return stamp_; }

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(Vec3 deg) { setRotation(eulerToQuat(deg)); }
    Vec3 lossyScale() const;
    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;
    Vec3 transformPoint(Vec3 local) const;

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    Component* getComponent(std::string_view typeName) const;
    // Adds a component of a registered type T (created and switched on at once if this
    // object is active in the hierarchy).
    template <class T>
    T* addComponent();
    Component* addComponent(std::string_view typeName);

    uint64_t creationSeq() const { return seq_; }
    // From a destroy request until the object is gone (objects under it too, while they are
    // torn down).
    bool destroyPending() const { return destroyPending_; }

private:
    friend class Engine;
    friend class ObjectRef;
    friend class SceneLoader;
    friend class EngineAccess;
    GameObject(Engine* e, uint32_t index, uint32_t gen, uint64_t seq)
        : engine_(e), index_(index), gen_(gen), seq_(seq) {}
    Component* attach(std::unique_ptr<Component> c);
    // Stamps the object and everything under it anew (their world transforms changed).
    void moved();
    void stampAs(uint64_t stamp);

    Engine* engine_;
    uint32_t index_;
    uint32_t gen_;
    uint64_t seq_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool surviveLoads_ = false;
    bool destroyPending_ = false;
    bool live_ = false;  // set once the object has been handed to the scene
    // Parts of the platform told when this object's world transform changes (bits of
    // EngineAccess::MoveWatcher), and those already told since they last looked.
    uint8_t moveWatch_ = 0;
    uint8_t moveQueued_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    // What the walks over a hierarchy read sits together, ahead of the rest.
    std::vector<std::unique_ptr<Component>> components_;
    std::string name_ = "GameObject";
    std::string tag_ = "Untagged";
    Vec3 localPos_{0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1};
    uint64_t stamp_ = 0;
    // The world matrix and rotation, worked out as before and kept while the stamp holds.
    mutable uint64_t matrixAt_ = ~uint64_t(0), rotationAt_ = ~uint64_t(0);
    // glm's matrix, column by column (object.cpp copies it in and out): the matrix type's
    // header stays out of every file that sees an object.
    alignas(16) mutable float world_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    mutable Quat worldRot_{1, 0, 0, 0};
};

}  // namespace chomp
