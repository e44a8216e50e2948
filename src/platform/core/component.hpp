#pragma once
// Components: the behaviours attached to objects.
//
// Lifecycle, in order: onCreate (at once when the object is created or loaded, if it is
// active in the hierarchy, otherwise when it first becomes so); onSwitchOn; onSetUp (once,
// before the component's first physics or frame step, so fields written right after creation
// are seen by it); onPhysicsStep / onFrame / onLateFrame; contact events; onSwitchOff;
// onDestroy. Switched-off objects and disabled components get no steps and no contacts, and
// their routines end.
#include <new>
#include <string>
#include <vector>

#include "platform/core/coroutine.hpp"
#include "platform/core/object.hpp"
#include "platform/core/time.hpp"

namespace chomp {

class Collider;
class Random;
class Log;
class Store;
class Routine;

class Component {
public:
    virtual ~Component();
    // From the pool objects use (sizes of the most derived type).
    static void* operator new(size_t size) { return GameObject::poolAllocate(size); }
    static void operator delete(void* p, size_t size) noexcept { GameObject::poolFree(p, size); }
    // A type that asks for more alignment than the allocator gives bypasses the pool.
    static void* operator new(size_t size, std::align_val_t a) { return ::operator new(size, a); }
    static void operator delete(void* p, size_t, std::align_val_t a) noexcept {
        ::operator delete(p, a);  // the unsized form: clang declares the sized one only on request
    }
    virtual const ComponentType& type() const = 0;

    GameObject& gameObject() const { return *object_; }
    GameObject* object() const { return object_; }
    Engine& engine() const;
    const Time& time() const;
    Random& random() const;
    Log& log() const;
    Store& store() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool isSetUp() const { return setUp_; }

    // Routines: C++20 coroutines over game time. They start at once and run until their
    // first wait; they end when this component is destroyed or switched off.
    void startRoutine(Routine r);
    void stopAllRoutines();
    // For a component that knows it needs no frame step ever again: it leaves the engine's
    // frame-step list for good (switching it off and on does not bring it back; a copy of it
    // steps as usual). Its other steps, contacts and routines go on as before.
    void stopFrameSteps();

    // Handlers. The defaults do nothing.
    virtual void onCreate() {}
    virtual void onSwitchOn() {}
    virtual void onSetUp() {}
    virtual void onFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onLateFrame() {}
    virtual void onSwitchOff() {}
    virtual void onDestroy() {}
    virtual void onContactBegin(Collider& /*other*/) {}
    virtual void onContactStay(Collider& /*other*/) {}
    virtual void onContactEnd(Collider& /*other*/) {}

private:
    friend class Engine;
    friend class GameObject;
    friend class SceneLoader;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool setUp_ = false;
    bool on_ = false;  // onSwitchOn ran and onSwitchOff has not
    // Places in the engine's component lists: all, frame, physics, late, same type.
    uint32_t listIndex_[5] = {~0u, ~0u, ~0u, ~0u, ~0u};
    int routineCount_ = 0;
};

// Declares the boilerplate a component class needs: the class and the type name it is
// registered, loaded, dumped and looked up by (the name scene files use, which need not be
// the class's own).
#define CHOMP_COMPONENT(T, TYPE_NAME)                     \
public:                                                   \
    static constexpr const char* kTypeName = TYPE_NAME;   \
    const ::chomp::ComponentType& type() const override { \
        return ::chomp::ComponentType::of<T>();           \
    }                                                     \
                                                          \
private:

// ---- Routines ----------------------------------------------------------------

class Routine {
public:
    struct promise_type {
        Component* owner = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        auto h = h_;
        h_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// co_await Wait{seconds}: resumes once that much game time has passed (after the frame
// step of the frame in which the wait is over). Wait{0} resumes in the next frame.
struct Wait {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

template <class T>
ComponentRef<T>::ComponentRef(T* c) : obj_(c ? c->object() : nullptr), ptr_(c) {}

}  // namespace chomp
