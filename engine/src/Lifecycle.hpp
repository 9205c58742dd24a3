#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/Component.hpp"

namespace engine {

class Engine;
class Scene;
class Scheduler;

// The lifecycle of one engine's components: who gets which hook when, the lists the frame's
// Update, FixedUpdate and LateUpdate passes walk, the starts still pending and the destroys
// deferred to the end of the frame.
class Lifecycle {
  public:
    Lifecycle(Engine& engine, Scheduler& scheduler) : engine_(engine), scheduler_(scheduler) {}
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // While above zero, new components wait to be woken by whoever builds them (a template or
    // a scene is woken whole once all of it exists).
    int wakeSuspended = 0;

    void Register(Component& c);
    void Wake(Component& c);  // Awake, then OnEnable when enabled
    void WakeScene(Scene& scene);
    void SetEnabled(Component& c, bool value);
    void SetActiveState(GameObject& object, bool nowActive);

    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Disable, then destroy hooks, children too; the object is freed unless a hook already did.
    void DestroyNow(GameObject& object);
    // The deferred destroys, until none are left.
    void FlushDestroys();

    void RunStarts();
    // Update, FixedUpdate or LateUpdate of every started, enabled, active component whose class
    // overrides it, in creation order; components made during the pass wait for the next.
    template <unsigned hook, class Call>
    void RunHook(Call call);
    // Every awake component not being destroyed, in creation order.
    void ForEachLive(const std::function<void(Component&)>& fn);

  private:
    void EnableHook(Component& c);
    void DisableHook(Component& c);
    void StopRoutinesOf(Component& c);
    void DestroyComponentNow(Component& c);
    void Unregister(Component& c);
    void CompactHookLists();
    void DropPendingStart(Component& c);

    Engine& engine_;
    Scheduler& scheduler_;
    std::vector<Component*> behaviours_;  // creation order; null where destroyed
    size_t behaviourHoles_ = 0;
    // Per frame hook (Update, FixedUpdate, LateUpdate): the components whose class overrides it,
    // in creation order, null where destroyed, and how many are null.
    std::vector<Component*> hookLists_[3];
    size_t hookHoles_[3] = {0, 0, 0};
    std::vector<Component*> pendingStart_;
    // Set whenever a pending start may have become possible (new, enabled or activated), so
    // frames where nothing changed skip the scan of those still waiting.
    bool startsDirty_ = false;
    std::vector<Handle<GameObject>> destroyQueue_;
    std::vector<Handle<Component>> destroyComponentQueue_;
};

template <unsigned hook, class Call>
void Lifecycle::RunHook(Call call) {
    constexpr int k = hook == Component::kUpdate ? 0 : hook == Component::kFixedUpdate ? 1 : 2;
    auto& list = hookLists_[k];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->awoken_ && !c->destroyPending_ && c->started_ && c->enabled_ &&
            c->gameObject().activeInHierarchy())
            call(*c);
    }
}

}  // namespace engine
