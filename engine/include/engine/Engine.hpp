#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Application.hpp"
#include "engine/Clock.hpp"
#include "engine/Debug.hpp"
#include "engine/GameObject.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Random.hpp"
#include "engine/Resources.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"

namespace engine {

class PlayerPrefs;

// An engine module driven by the frame loop (tweens, animation, input, navigation...).
class Service {
  public:
    virtual ~Service() = default;
    virtual void OnFixedStep() {}
    virtual void OnUpdate() {}  // after scripts' Update and the routines
    virtual void OnAnimation() {}
    virtual void OnLateUpdate() {}  // after scripts' LateUpdate
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
    virtual void OnObjectDestroyed(GameObject&) {}
};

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

// One running game: clock, scenes, objects, routines and services. Nothing is global, so several
// engines can run side by side; the one running a frame is `Current()`.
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

    // Runs one frame of `unscaledDelta` seconds.
    void Frame(float unscaledDelta);
    void RunFor(double seconds, float frame = 1.0f / 60.0f);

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

    // Single instances live per engine. Slot<T>() is the "instance" handle for types whose Parts
    // keep a static; Global<T>() makes one lazily with no scene presence.
    template <class T>
    Handle<T>& Slot() {
        auto& p = PerType(slots_, typeid(T));
        if (!p) p = std::make_shared<Handle<T>>();
        return *static_cast<Handle<T>*>(p.get());
    }
    template <class T>
    T& Global() {
        auto& p = PerType(globals_, typeid(T));
        if (!p) p = std::make_shared<T>();
        return *static_cast<T*>(p.get());
    }
    template <class S>
    S& GetService() {
        // Asked for many times a frame: a pointer compare over a dozen entries beats hashing
        // the type's name; names are compared only when pointers differ for one type.
        const std::type_info* key = &typeid(S);
        for (const auto& [type, index] : serviceTypes_)
            if (type == key) return static_cast<S&>(*services_[index]);
        for (const auto& [type, index] : serviceTypes_)
            if (*type == *key) return static_cast<S&>(*services_[index]);
        services_.push_back(std::make_unique<S>(*this));
        serviceTypes_.emplace_back(key, services_.size() - 1);
        return static_cast<S&>(*services_.back());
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

    // Called by the scene loader after it created a whole scene: wakes everything in order.
    void WakeScene(Scene& scene);

    // Bumped whenever objects move in the hierarchy or to another scene, or a component that
    // scene-walk caches look for (Component::IndexedByWalks) comes or goes. Plain creation and
    // destruction leave it alone: caches keep handles and drop what died.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void HierarchyChanged() { ++hierarchyVersion_; }

  private:
    friend class Component;
    friend class GameObject;
    friend class SceneManager;
    friend class Prefab;
    struct RoutineEntry {
        uint64_t id = 0;
        Component* owner = nullptr;
        Routine::HandleType handle;
        WaitKind kind = WaitKind::None;
        double wakeAt = 0;
        int64_t lastFrame = -1;
        bool stopped = false;
        bool running = false;
        bool finished = false;
        bool listed = false;  // in a wait list, which keeps a pointer to it
    };
    // A wait list's entry: the id beside the pointer, so ordering never touches the entry.
    struct Waiting {
        uint64_t id;
        RoutineEntry* entry;
    };
    struct Timed {
        double wakeAt;
        uint64_t id;
        RoutineEntry* entry;
    };
    struct InvokeEntry {
        Component* owner = nullptr;
        std::string name;
        double wakeAt = 0;
        int64_t frame = 0;
        std::function<void()> call;
        bool cancelled = false;
    };

    void Register(Component& c);
    void Wake(Component& c);  // Awake, then OnEnable when enabled
    void SetActiveState(GameObject& object, bool nowActive);
    void EnableHook(Component& c);
    void DisableHook(Component& c);
    void StopRoutinesOf(const Component& c);
    void RunStarts();
    void RunRoutines(WaitKind kind);
    void RunTimedRoutines(WaitKind kind);
    void Resume(RoutineEntry& e);
    void Enlist(RoutineEntry& e);
    void MarkStopped(RoutineEntry& e);
    void CollectRoutines();
    RoutineEntry* FindRoutine(uint64_t id) const;
    void RunInvokes();
    void FlushDestroys();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void ForEachLive(const std::function<void(Component&)>& fn);
    // Update, FixedUpdate or LateUpdate of every started, enabled, active component whose class
    // overrides it, in creation order.
    template <unsigned hook, class Call>
    void RunHook(Call call);
    void FirstFrame();
    void SyncStore();

    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle h);
    bool RoutineRunning(RoutineHandle h) const;

    EngineConfig config_;
    std::shared_ptr<WallClock> wallClock_;
    std::unique_ptr<PlayerPrefs> prefs_;
    std::vector<Component*> behaviours_;  // creation order; null where destroyed
    size_t behaviourHoles_ = 0;
    // Per frame hook (Update, FixedUpdate, LateUpdate): the components whose class overrides it,
    // in creation order, null where destroyed, and how many are null.
    std::vector<Component*> hookLists_[3];
    size_t hookHoles_[3] = {0, 0, 0};
    void Unregister(Component& c);
    void CompactHookLists();
    std::vector<Component*> pendingStart_;
    // Set whenever a pending start may have become possible (new, enabled or activated), so
    // frames where nothing changed skip the scan of those still waiting.
    bool startsDirty_ = false;
    void DropPendingStart(Component& c);
    // Every routine in start order (ids grow), stopped ones until they are collected.
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    // Who waits for what, so a pass touches only its own routines: frames, fixed steps, the
    // end of the frame and conditions in start order; scaled and real seconds in heaps by wake
    // time, so routines still asleep are not visited at all.
    std::vector<Waiting> waiting_[7];
    bool waitingUnsorted_[7] = {};
    std::vector<Timed> timed_[2];
    size_t timedStopped_[2] = {0, 0};  // stopped entries still in each heap
    std::vector<Waiting> routineBatch_;
    std::vector<Timed> timedBatch_, timedDeferred_;
    size_t endedRoutines_ = 0;  // stopped entries not yet collected
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    std::vector<Handle<GameObject>> destroyQueue_;
    std::vector<Handle<Component>> destroyComponentQueue_;
    // One entry per type, looked up by type_info pointer first (many lookups a frame), by name
    // only when that misses. Entries never move, so references to them stay good.
    using PerTypeTable =
        std::vector<std::pair<const std::type_info*, std::unique_ptr<std::shared_ptr<void>>>>;
    static std::shared_ptr<void>& PerType(PerTypeTable& table, const std::type_info& type) {
        for (auto& [t, p] : table)
            if (t == &type) return *p;
        for (auto& [t, p] : table)
            if (*t == type) return *p;
        table.emplace_back(&type, std::make_unique<std::shared_ptr<void>>());
        return *table.back().second;
    }
    PerTypeTable slots_;
    PerTypeTable globals_;
    std::vector<std::unique_ptr<Service>> services_;
    std::vector<std::pair<const std::type_info*, size_t>> serviceTypes_;
    std::vector<std::function<void(Engine&)>> beforeFirstScene_;
    uint64_t nextRoutineId_ = 1;
    uint64_t hierarchyVersion_ = 0;
    double timeD_ = 0, unscaledD_ = 0, fixedAccumulator_ = 0;
    int wakeSuspended_ = 0;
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

// The slot rule most Parts use: take it when empty or when its holder no longer exists.
template <class T>
bool TakeSlotIfEmpty(T* self) {
    auto& slot = Engine::Current().Slot<T>();
    if (slot) return false;
    slot = Handle<T>(self);
    return true;
}

// Lazily finds one in the loaded scenes when the slot is empty.
template <class T>
T* FindSlotLazily() {
    Engine& e = Engine::Current();
    auto& slot = e.Slot<T>();
    if (!slot) slot = Handle<T>(e.FindObjectOfType<T>(true));
    return slot.Get();
}

}  // namespace engine
