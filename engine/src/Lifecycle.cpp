/*
 * Drives component hooks from Awake to OnDestroy and frees objects at the end of their life.
 * Register puts a component into flat lists that the passes walk by index, Wake runs Awake and
 * queues the Start, and RunStarts works off that queue. Destroy merely marks and queues;
 * FlushDestroys later runs the last hooks, takes the component out of the lists and frees it.
 * Because hooks can change the tree or call back in here, state flags are set before a hook runs
 * and work is gathered before it is walked.
 */
#include "Lifecycle.hpp"

#include <algorithm>

#include "Scheduler.hpp"
#include "engine/Engine.hpp"

namespace engine {

// The component remembers its index in each list, so Unregister needs no search. Bit k of the mask
// selects list k: a mask of 5 enters lists 0 and 2.
void Lifecycle::Register(Component& c) {
    c.slot_ = behaviours_.size();
    behaviours_.push_back(&c);
    const unsigned mask = c.HookMask();
    for (int k = 0; k < 3; ++k)
        if (mask & (1u << k)) {
            c.hookSlots_[k] = hookLists_[k].size();
            hookLists_[k].push_back(&c);
        }
}

// Entries are nulled, not erased, so the other stored indices stay right and a pass under way does
// not shift. The identity test makes a second call harmless: the hole is not counted twice.
void Lifecycle::Unregister(Component& c) {
    if (c.slot_ < behaviours_.size() && behaviours_[c.slot_] == &c) {
        behaviours_[c.slot_] = nullptr;
        ++behaviourHoles_;
    }
    for (int k = 0; k < 3; ++k) {
        auto& list = hookLists_[k];
        if (c.hookSlots_[k] < list.size() && list[c.hookSlots_[k]] == &c) {
            list[c.hookSlots_[k]] = nullptr;
            ++hookHoles_[k];
        }
    }
}

void Lifecycle::CompactHookLists() {
    for (int k = 0; k < 3; ++k) {
        auto& list = hookLists_[k];
        // Short lists are left alone, and longer ones until half is holes: with 100 entries, 49
        // holes stay and 50 are closed up.
        if (list.size() <= 64 || hookHoles_[k] * 2 < list.size()) continue;
        size_t kept = 0;
        for (Component* c : list)
            if (c) {
                c->hookSlots_[k] = kept;
                list[kept++] = c;
            }
        list.resize(kept);
        hookHoles_[k] = 0;
    }
}

void Lifecycle::Wake(Component& c) {
    if (!c.awoken_) {
        // Set before the hook, so a nested Wake cannot run Awake again.
        c.awoken_ = true;
        c.Awake();
        if (!c.started_) {
            pendingStart_.push_back(&c);
            startsDirty_ = true;
        }
    }
    // Tested after Awake, which may have disabled, deactivated or destroyed the component, or
    // already caused its OnEnable; enabledCalled_ rules out a second one.
    if (c.enabled_ && c.gameObject().activeInHierarchy() && !c.enabledCalled_ && !c.destroyPending_)
        EnableHook(c);
}

void Lifecycle::EnableHook(Component& c) {
    c.enabledCalled_ = true;
    c.OnEnable();
}

// Pairs each OnDisable with an earlier OnEnable, so callers need not check whether the component
// was ever enabled.
void Lifecycle::DisableHook(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.OnDisable();
}

void Lifecycle::StopRoutinesOf(Component& c) {
    scheduler_.StopAllOf(&c, c.routineCount_);
}

void Lifecycle::SetEnabled(Component& c, bool value) {
    if (value) {
        EnableHook(c);
        if (!c.started_) {
            startsDirty_ = true;
            // The search keeps the component from waiting twice; DropPendingStart removes a single
            // entry.
            if (std::find(pendingStart_.begin(), pendingStart_.end(), &c) == pendingStart_.end())
                pendingStart_.push_back(&c);
        }
    } else {
        DisableHook(c);  // routines keep running: only deactivation stops them
    }
}

void Lifecycle::WakeScene(Scene& scene) {
    // Gathered before any waking, since Awake may add objects or components to the containers
    // being walked.
    std::vector<Component*> all;
    scene.ForEach([&](GameObject& g) {
        if (!g.activeInHierarchy()) return;
        for (auto& c : g.components_) all.push_back(c.get());
    });
    for (Component* c : all) Wake(*c);
}

void Lifecycle::SetActiveState(GameObject& object, bool nowActive) {
    if (nowActive) startsDirty_ = true;
    // Collect first: hooks may change the hierarchy.
    std::vector<Handle<Component>> comps;
    // A child switched off itself is skipped with its whole subtree, because its effective state
    // stays inactive either way.
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        for (auto& c : g.components_) comps.emplace_back(c.get());
        for (auto& ch : g.children_)
            if (ch->activeSelf_) walk(*ch);
    };
    walk(object);
    for (auto& h : comps) {
        // An earlier hook in this loop may have freed the component; its handle then gives null.
        Component* c = h.Get();
        if (!c || c->destroyPending_) continue;
        if (nowActive) {
            if (wakeSuspended == 0) Wake(*c);
        } else {
            DisableHook(*c);
            StopRoutinesOf(*c);
        }
    }
}

void Lifecycle::Destroy(GameObject& object) {
    if (object.destroyPending_) return;
    // The mark takes effect at once, hiding the object from FindChild, and it also stops a second
    // entry in the queue.
    object.destroyPending_ = true;
    destroyQueue_.emplace_back(&object);
}

void Lifecycle::Destroy(Component& component) {
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    if (component.IndexedByWalks()) engine_.HierarchyChanged();
    destroyComponentQueue_.emplace_back(&component);
}

// OnDestroy goes only to components that had Awake. The last two calls remove the raw pointers
// from the lists, which must happen before the caller frees the component.
void Lifecycle::DestroyComponentNow(Component& c) {
    if (c.IndexedByWalks()) engine_.HierarchyChanged();
    DisableHook(c);
    StopRoutinesOf(c);
    if (c.awoken_) c.OnDestroy();
    Unregister(c);
    DropPendingStart(c);
}

void Lifecycle::DestroyNow(GameObject& object) {
    Handle<GameObject> self(&object);
    object.destroyPending_ = true;
    std::vector<GameObject*> subtree;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        subtree.push_back(&g);
        g.destroyPending_ = true;
        for (auto& ch : g.children_) walk(*ch);
    };
    // The whole subtree is marked, parents before children, before the first hook runs.
    walk(object);
    // A separate pass, so the components' OnDisable calls come before the first OnDestroy in the
    // subtree.
    for (GameObject* g : subtree)
        for (auto& c : g->components_) {
            DisableHook(*c);
            StopRoutinesOf(*c);
        }
    for (GameObject* g : subtree)
        for (auto& c : g->components_) {
            c->destroyPending_ = true;
            if (c->awoken_) {
                // Cleared first, so a nested destroy from inside the hook does not call OnDestroy
                // again.
                c->awoken_ = false;
                c->OnDestroy();
            }
            Unregister(*c);
            DropPendingStart(*c);
        }
    if (!self) return;  // a hook destroyed it already
    std::unique_ptr<GameObject> owned;
    // From the back: what dies soonest (shots, effects) was made last, so both the search and
    // the shift stay short however many objects the scene holds.
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->get() == &object) {
                owned = std::move(*it);
                // A reverse iterator's base lies one past its element, so the next one's base is
                // the element itself. The object moved to owned first and is freed after the list
                // is whole again.
                list.erase(std::next(it).base());
                return;
            }
    };
    if (object.parent_)
        take(object.parent_->children_);
    else if (object.scene_)
        take(object.scene_->roots_);
    owned.reset();
}

void Lifecycle::FlushDestroys() {
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        // The queue is moved out so hooks can queue more while it is walked; the outer loop picks
        // those up. Objects go first, and the handles of components freed with them then give
        // null.
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& h : objects)
            if (GameObject* g = h.Get()) DestroyNow(*g);
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (auto& h : comps) {
            Component* c = h.Get();
            if (!c) continue;
            DestroyComponentNow(*c);
            auto& list = c->gameObject_->components_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == c) {
                    auto owned = std::move(*it);
                    list.erase(it);
                    break;
                }
        }
    }
    if (behaviours_.size() > 64 && behaviourHoles_ * 2 > behaviours_.size()) {
        std::erase(behaviours_, nullptr);
        // Closing the holes moves entries, so each stored index must be renewed or Unregister
        // would miss its component.
        for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->slot_ = i;
        behaviourHoles_ = 0;
    }
    CompactHookLists();
}

void Lifecycle::ForEachLive(const std::function<void(Component&)>& fn) {
    // The count is fixed up front, so components registered by fn are not visited. Indexing
    // survives the vector growing.
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = behaviours_[i];
        if (c && c->awoken_ && !c->destroyPending_) fn(*c);
    }
}

// A component waits at most once; the newest wait at the back.
void Lifecycle::DropPendingStart(Component& c) {
    if (c.started_) return;
    for (auto it = pendingStart_.rbegin(); it != pendingStart_.rend(); ++it)
        if (*it == &c) {
            pendingStart_.erase(std::next(it).base());
            return;
        }
}

void Lifecycle::RunStarts() {
    if (!startsDirty_) return;
    // Cleared before the hooks, so a component woken by a Start raises it again for the next call.
    startsDirty_ = false;
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (Component* c : batch) {
            if (c->started_ || c->destroyPending_) continue;
            if (!c->enabled_ || !c->gameObject().activeInHierarchy()) {
                pendingStart_.push_back(c);  // starts once it is enabled
                continue;
            }
            c->started_ = true;
            c->Start();
        }
        // Starts that stay pending are not retried in this pass.
        bool progress = false;
        // Goes round again only if a waiting component can start now, such as one added by a
        // Start. Without this test a disabled component would keep the loop running forever.
        for (Component* c : pendingStart_)
            if (!c->started_ && c->enabled_ && c->gameObject().activeInHierarchy() &&
                !c->destroyPending_)
                progress = true;
        if (!progress) break;
    }
}

}  // namespace engine
