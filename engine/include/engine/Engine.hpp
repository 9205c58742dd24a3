#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Application.hpp"
#include "engine/Clock.hpp"
#include "engine/Component.hpp"
#include "engine/Debug.hpp"
#include "engine/Event.hpp"
#include "engine/FrameModule.hpp"
#include "engine/GameObject.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Random.hpp"
#include "engine/Resources.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"

namespace engine {

class Lifecycle;
class PlayerPrefs;
class Scheduler;

class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    template <class T>
    void Register(const std::string& name) {
        factories_[name] = [] { return std::make_unique<T>(); };
    }
    std::unique_ptr<Component> Create(const std::string& name) const;
    bool Has(const std::string& name) const { return factories_.count(name) != 0; }

  private:
    std::map<std::string, Factory> factories_;
};

struct EngineConfig {
    std::filesystem::path contentDir;
    std::filesystem::path dataDir;
    uint64_t seed = 1;
    bool headless = true;
    std::shared_ptr<WallClock> wallClock;  // system clock when null
    std::string systemLanguage = "English";
};

namespace detail {
// One value per type, made on first ask; entries never move, so references to them stay good.
class TypeTable {
  public:
    std::shared_ptr<void>& At(const std::type_info& type);

  private:
    std::vector<std::pair<const std::type_info*, std::unique_ptr<std::shared_ptr<void>>>> entries_;
};
}  // namespace detail

// One running game: clock, scenes, objects, routines and frame modules. Nothing is global, so
// several engines can run side by side; the one running a frame is `Current()`.
class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();
    // Makes an engine current for a block (tests that drive two engines).
    class Scope {
      public:
        explicit Scope(Engine& e);
        ~Scope();

      private:
        Engine* previous_;
    };

    const EngineConfig& config() const { return config_; }
    Time time;
    Random random;
    LogHub log;
    Application application;
    Resources resources;
    MainThreadQueue mainThread;
    ComponentRegistry registry;
    SceneManager scenes;
    WallClock& wallClock() { return *wallClock_; }
    void SetWallClock(std::shared_ptr<WallClock> clock) { wallClock_ = std::move(clock); }
    PlayerPrefs& prefs();

    // Runs one frame of `unscaledDelta` seconds; the order of its steps is written there.
    void Frame(float unscaledDelta);
    void RunFor(double seconds, float frame = 1.0f / 60.0f);
    // What a display frame runs: `time.speed` frames of `unscaledDelta` each (at least one).
    // Returns how many ran.
    int DisplayFrame(float unscaledDelta);

    // Objects. A new object goes to the active scene (or under `parent`); its components wake
    // inside AddComponent when it is active.
    GameObject& CreateObject(const std::string& name, GameObject* parent = nullptr);
    GameObject& CreateObjectIn(Scene& scene, const std::string& name);
    // Takes effect at the end of the frame: disable, then destroy hooks; children go too.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    void DontDestroyOnLoad(GameObject& object);
    // Depth-first, every loaded scene, persistent last.
    GameObject* Find(const std::string& pathSuffix) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;

    // The slot a type's single instance registers in (what its static `Instance` answers):
    // empty until one takes it, and again once its holder is destroyed.
    template <class T>
    Handle<T>& InstanceSlot() {
        auto& p = instanceSlots_.At(typeid(T));
        if (!p) p = std::make_shared<Handle<T>>();
        return *static_cast<Handle<T>*>(p.get());
    }
    // A plain object of this engine, made on first ask, that lives as long as the engine and has
    // no presence in any scene.
    template <class T>
    T& LazyInstance() {
        auto& p = lazyInstances_.At(typeid(T));
        if (!p) p = std::make_shared<T>();
        return *static_cast<T*>(p.get());
    }
    // The engine's module of type M, made on first ask.
    template <class M>
    M& Module() {
        return modules_.Get<M>(*this);
    }
    // The module if it was made already; null otherwise. Asking this never makes one, so an
    // observer (the renderer) leaves the order of the frame's modules alone.
    template <class M>
    M* FindModule() {
        return modules_.Find<M>();
    }

    // Application lifecycle, as the platform reports it.
    void SetPause(bool paused);
    void SetFocus(bool focused);
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    bool paused() const { return paused_; }
    // Runs once when the application loads, before the first scene.
    void AddBeforeFirstSceneHook(std::function<void(Engine&)> hook);
    // Runs the before-first-scene hooks, then loads `firstScene`.
    bool Boot(const std::string& firstScene);
    // Scene change and quit want the store fully synced.
    Event<> beforeSceneChange;
    // Makes the store power-loss safe (a phone may kill the app once it is in the background).
    void SyncStore();

    // Called by the scene loader after it created a whole scene: wakes everything in order.
    void WakeScene(Scene& scene);

    // Bumped whenever objects move in the hierarchy or to another scene, or a component that
    // scene-walk caches look for (Component::IndexedByWalks) comes or goes. Plain creation and
    // destruction leave it alone: caches keep handles and drop what died.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void HierarchyChanged() { ++hierarchyVersion_; }

    // The engine's own parts; their classes are private to the engine layer.
    Lifecycle& lifecycle() { return *lifecycle_; }
    Scheduler& scheduler() { return *scheduler_; }

  private:
    void FirstFrame();

    EngineConfig config_;
    std::shared_ptr<WallClock> wallClock_;
    std::unique_ptr<PlayerPrefs> prefs_;
    std::unique_ptr<Lifecycle> lifecycle_;
    std::unique_ptr<Scheduler> scheduler_;
    detail::TypeTable instanceSlots_;
    detail::TypeTable lazyInstances_;
    FrameModules modules_;
    std::vector<std::function<void(Engine&)>> beforeFirstScene_;
    uint64_t hierarchyVersion_ = 0;
    double timeD_ = 0, unscaledD_ = 0, fixedAccumulator_ = 0;
    bool started_ = false;
    bool quitRequested_ = false;
    bool paused_ = false;
    bool focused_ = true;
    bool quitting_ = false;
};

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (Scene* s : scenes.loadedScenes())
        for (auto& root : s->roots())
            if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

// The usual slot rule: take it when empty or when its holder no longer exists.
template <class T>
bool TakeSlotIfEmpty(T* self) {
    auto& slot = Engine::Current().InstanceSlot<T>();
    if (slot) return false;
    slot = Handle<T>(self);
    return true;
}

// Lazily finds one in the loaded scenes when the slot is empty.
template <class T>
T* FindSlotLazily() {
    Engine& e = Engine::Current();
    auto& slot = e.InstanceSlot<T>();
    if (!slot) slot = Handle<T>(e.FindObjectOfType<T>(true));
    return slot.Get();
}

}  // namespace engine
