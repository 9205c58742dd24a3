#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "engine/Archive.hpp"
#include "engine/Handle.hpp"
#include "engine/Math.hpp"
#include "engine/Routine.hpp"

namespace engine {

class Engine;
class GameObject;
class Transform;

// A part of a scene object. Hooks run as the object's life goes: Awake once, on first
// activation; OnEnable each time it becomes enabled and active in the hierarchy; Start once,
// before its first Update; OnDisable and OnDestroy on the way out. Routines and delayed calls
// belong to the component they are started on.
class Component : public Object {
  public:
    ~Component() override;

    virtual const char* TypeName() const = 0;
    // Which per-frame hooks the class overrides, so the frame loop can pass the others by.
    enum Hook : unsigned { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kAllHooks = 7 };
    virtual unsigned HookMask() const { return kAllHooks; }
    // True for classes that scene-walk caches look for (a canvas): adding or removing one
    // invalidates them.
    virtual bool IndexedByWalks() const { return false; }
    // Fields under their code names, for loading from data and for the driver's `get`.
    virtual void Serialize(Archive&) {}

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Runs the first step at once; refused with a warning on an inactive object.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    bool IsRunning(RoutineHandle handle) const;

    // A delayed call in scaled time (t <= 0: next update). Cancelling by name cancels them all.
    void Invoke(const std::string& name, float seconds, std::function<void()> call);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

  protected:
    friend class Engine;
    friend class GameObject;
    friend class Lifecycle;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}

  private:
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyPending_ = false;
    size_t slot_ = 0;
    size_t hookSlots_[3] = {0, 0, 0};  // places in the Update, FixedUpdate, LateUpdate lists
    int routineCount_ = 0;             // routines running on it, kept by the scheduler
};

namespace detail {
template <class UpdateFn, class FixedFn, class LateFn, class Base>
constexpr unsigned HookMaskOf() {
    using Plain = void (Base::*)();
    return (std::is_same_v<UpdateFn, Plain> ? 0u : 1u) |
           (std::is_same_v<FixedFn, Plain> ? 0u : 2u) | (std::is_same_v<LateFn, Plain> ? 0u : 4u);
}
}  // namespace detail

// Declares TypeName for a component class (or another named class), and for a component which
// frame hooks it overrides: a hook still inherited from Component names a member of Component.
#define RR_COMPONENT(Type)                                                                     \
    const char* TypeName() const override {                                                    \
        return #Type;                                                                          \
    }                                                                                          \
    unsigned HookMask() const {                                                                \
        return []<class T>() -> unsigned {                                                     \
            if constexpr (std::is_base_of_v<::engine::Component, T>)                           \
                return ::engine::detail::HookMaskOf<                                           \
                    decltype(&T::Update), decltype(&T::FixedUpdate), decltype(&T::LateUpdate), \
                    ::engine::Component>();                                                    \
            else                                                                               \
                return 0u;                                                                     \
        }.template operator()<Type>();                                                         \
    }

}  // namespace engine

// The inline members above read the object they sit on.
#include "engine/GameObject.hpp"
