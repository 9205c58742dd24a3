#pragma once

#include <vector>

#include "engine/Engine.hpp"

namespace morvask {

// One registered instance of a kit component per engine, kept in the engine's slot for T. The
// registered one leaves its parent and survives scene loads; a later copy destroys its own object.
template <class T>
void RegisterInstance(T& self) {
    self.gameObject().SetParent(nullptr);
    self.engine().DontDestroyOnLoad(self.gameObject());
    self.engine().template InstanceSlot<T>() = engine::Handle<T>(&self);
}

// The current engine's registered T. When none is registered, the first T in the loaded scenes
// registers, the other copies' objects are destroyed, and `onRegistered` runs on it; null when
// there is no engine or no T.
template <class T, class OnRegistered>
T* RegisteredInstance(OnRegistered&& onRegistered) {
    engine::Engine* e = engine::Engine::TryCurrent();
    if (!e) return nullptr;
    auto& slot = e->InstanceSlot<T>();
    if (slot) return slot.Get();
    std::vector<T*> found;
    for (engine::Scene* s : e->scenes.loadedScenes())
        for (auto& root : s->roots())
            for (T* instance : root->template GetComponentsInChildren<T>(true))
                if (!instance->gameObject().destroyPending()) found.push_back(instance);
    if (found.empty()) return nullptr;
    T* first = found.front();
    RegisterInstance(*first);
    for (size_t i = 1; i < found.size(); ++i) e->Destroy(&found[i]->gameObject());
    onRegistered(*first);
    return first;
}

// For Awake: registers `self` when nothing is registered. True when `self` is the registered
// instance (also one a lookup registered while its object was inactive); a copy destroys its own
// object and answers false.
template <class T>
bool ClaimInstance(T& self) {
    auto& slot = self.engine().template InstanceSlot<T>();
    if (!slot) {
        RegisterInstance(self);
        return true;
    }
    if (slot.Get() == &self) return true;
    self.engine().Destroy(&self.gameObject());
    return false;
}

}  // namespace morvask
