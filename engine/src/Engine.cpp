/*
 * Ties scenes, components, routines and modules into one engine and drives them frame by frame.
 * Boot runs the hooks and loads the first scene; after that Frame advances the clocks and runs the
 * phases in a fixed order, until Quit stops further frames. The current engine is a per-thread
 * pointer that Scope sets and restores around the main entry points, so code called from them can
 * reach its engine without being handed it.
 */
#include "engine/Engine.hpp"

#include <algorithm>

#include "Lifecycle.hpp"
#include "Scheduler.hpp"
#include "engine/PlayerPrefs.hpp"

namespace engine {

namespace {
thread_local Engine* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// An unregistered name gives null, which the caller has to check.
std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) const {
    auto it = factories_.find(name);
    if (it == factories_.end()) return nullptr;
    return it->second();
}

// A pointer compare first: many lookups a frame; names only when that misses.
std::shared_ptr<void>& detail::TypeTable::At(const std::type_info& type) {
    for (auto& [t, p] : entries_)
        if (t == &type) return *p;
    for (auto& [t, p] : entries_)
        if (*t == type) return *p;
    entries_.emplace_back(&type, std::make_unique<std::shared_ptr<void>>());
    return *entries_.back().second;
}

Engine::Engine(EngineConfig config)
    : random(config.seed),
      scenes(*this),
      config_(std::move(config)),
      scheduler_(std::make_unique<Scheduler>()) {
    // Made after the scheduler because it is handed a reference to it.
    lifecycle_ = std::make_unique<Lifecycle>(*this, *scheduler_);
    wallClock_ = config_.wallClock ? config_.wallClock : std::make_shared<SystemWallClock>();
    resources.root = config_.contentDir;
    application.persistentDataPath = config_.dataDir;
    application.systemLanguage = config_.systemLanguage;
    scenes.persistent_->name_ = "DontDestroyOnLoad";
    scenes.persistent_->loaded_ = true;
    // The first engine on a thread becomes current by itself; later ones need a Scope.
    if (!g_current) g_current = this;
}

Engine::~Engine() {
    // Declared before the scope, so it clears the current engine after the scope restored it.
    struct ClearCurrent {
        Engine* self;
        ~ClearCurrent() {
            if (g_current == self) g_current = nullptr;
        }
    } clearCurrent{this};
    Scope scope(*this);
    // Tear down as an unload would, so destroy hooks see a whole engine.
    if (scenes.active_) {
        // Pointers are copied out first, since destroying a root can change the list being walked.
        std::vector<GameObject*> roots;
        for (auto& r : scenes.active_->roots_) roots.push_back(r.get());
        for (auto* r : roots) lifecycle_->DestroyNow(*r);
    }
    {
        std::vector<GameObject*> roots;
        for (auto& r : scenes.persistent_->roots_) roots.push_back(r.get());
        for (auto* r : roots) lifecycle_->DestroyNow(*r);
    }
    // Cleared only now, so that destroy hooks above could still use routines, modules and prefs.
    scheduler_->Clear();
    modules_.Clear();
    prefs_.reset();
}

// Needs a current engine on this thread, as the pointer is not checked. Use TryCurrent where there
// may be none.
Engine& Engine::Current() {
    return *g_current;
}
Engine* Engine::TryCurrent() {
    return g_current;
}
// Remembers the previous engine, so scopes can nest and must end in reverse order.
Engine::Scope::Scope(Engine& e) : previous_(g_current) {
    g_current = &e;
}
Engine::Scope::~Scope() {
    g_current = previous_;
}

// Opened on first use, so an engine that never asks for prefs makes no folder or store. The store
// gets a bare pointer to the clock, which the engine keeps alive.
PlayerPrefs& Engine::prefs() {
    if (!prefs_) {
        std::error_code ec;
        std::filesystem::create_directories(config_.dataDir, ec);
        prefs_ = std::make_unique<PlayerPrefs>((config_.dataDir / "prefs.db").string(),
                                               [](const std::string& m) { Debug::LogError(m); },
                                               wallClock_.get());
    }
    return *prefs_;
}

void Engine::AddBeforeFirstSceneHook(std::function<void(Engine&)> hook) {
    beforeFirstScene_.push_back(std::move(hook));
}

// Hooks run once, before the scene exists; a second Boot finds the list empty.
bool Engine::Boot(const std::string& firstScene) {
    Scope scope(*this);
    for (auto& hook : beforeFirstScene_) hook(*this);
    beforeFirstScene_.clear();
    return scenes.LoadScene(firstScene);
}

// A child takes its scene and active state from the parent. Without a parent the object becomes a
// root of the active scene, which is made first if there is none.
GameObject& Engine::CreateObject(const std::string& name, GameObject* parent) {
    if (parent) {
        auto obj = std::unique_ptr<GameObject>(new GameObject());
        GameObject& ref = *obj;
        ref.name_ = name;
        ref.engine_ = this;
        ref.scene_ = parent->scene_;
        ref.parent_ = parent;
        ref.transform.owner_ = &ref;
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(obj));
        return ref;
    }
    if (!scenes.active_) scenes.CreateScene("Untitled");
    return CreateObjectIn(*scenes.active_, name);
}

GameObject& Engine::CreateObjectIn(Scene& scene, const std::string& name) {
    auto obj = std::unique_ptr<GameObject>(new GameObject());
    GameObject& ref = *obj;
    ref.name_ = name;
    ref.engine_ = this;
    ref.scene_ = &scene;
    ref.transform.owner_ = &ref;
    scene.roots_.push_back(std::move(obj));
    return ref;
}

void Engine::Destroy(GameObject* object) {
    if (object) lifecycle_->Destroy(*object);
}

void Engine::Destroy(Component* component) {
    if (component) lifecycle_->Destroy(*component);
}

void Engine::DestroyImmediate(GameObject* object) {
    if (object) lifecycle_->DestroyNow(*object);
}

void Engine::WakeScene(Scene& scene) {
    lifecycle_->WakeScene(scene);
}

// Moves the whole tree the object belongs to, not just the object, because only roots are owned by
// a scene.
void Engine::DontDestroyOnLoad(GameObject& object) {
    HierarchyChanged();
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == scenes.persistent_.get()) return;
    std::unique_ptr<GameObject> owned;
    auto& list = root->scene_->roots_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == root) {
            owned = std::move(*it);
            list.erase(it);
            break;
        }
    if (!owned) return;
    Scene* target = scenes.persistent_.get();
    // Each object keeps its own scene pointer, so all descendants must be updated with the root.
    std::function<void(GameObject&)> setScene = [&](GameObject& g) {
        g.scene_ = target;
        for (auto& c : g.children_) setScene(*c);
    };
    setScene(*owned);
    target->roots_.push_back(std::move(owned));
}

GameObject* Engine::Find(const std::string& pathSuffix) const {
    for (Scene* s : scenes.loadedScenes())
        if (GameObject* g = s->Find(pathSuffix)) return g;
    return nullptr;
}

void Engine::FirstFrame() {
    started_ = true;
    // Just after creation at start-up the platform reports no pause and focus.
    lifecycle_->ForEachLive([](Component& c) { c.OnApplicationPause(false); });
    lifecycle_->ForEachLive([](Component& c) { c.OnApplicationFocus(true); });
}

// Runs one whole frame. The order matters: starts come before the hooks that rely on them, fixed
// steps before Update, and LateUpdate after modules have animated, so it sees final positions for
// that stage.
void Engine::Frame(float unscaledDelta) {
    Scope scope(*this);
    if (quitRequested_) return;
    time.frameCount++;
    time.unscaledDeltaTime = unscaledDelta;
    time.deltaTime = unscaledDelta * time.timeScale;
    // Totals are summed in double and then copied to float, because adding small steps to a large
    // float would lose time in a long session.
    unscaledD_ += unscaledDelta;
    timeD_ += double(time.deltaTime);
    time.unscaledTime = float(unscaledD_);
    time.time = float(timeD_);
    time.realtimeSinceStartup = unscaledD_;
    scheduler_->SetNow({time.frameCount, timeD_, unscaledD_});
    Lifecycle& life = *lifecycle_;
    Scheduler& routines = *scheduler_;

    mainThread.Drain();
    life.RunStarts();
    if (!started_) FirstFrame();

    // Scaled time is saved up and spent in whole steps: a 0.05 s frame with a 0.02 s step runs two
    // and leaves 0.01 for the next frame. At time scale 0 nothing is added.
    fixedAccumulator_ += double(time.deltaTime);
    const double step = time.fixedDeltaTime;
    // The epsilon lets a step run that falls short only by rounding, instead of slipping to the
    // next frame.
    while (fixedAccumulator_ + kTimeEpsilon >= step) {
        fixedAccumulator_ -= step;
        time.fixedTime += time.fixedDeltaTime;
        time.inFixedStep = true;
        life.RunHook<Component::kFixedUpdate>([](Component& c) { c.FixedUpdate(); });
        modules_.Run(FramePhase::FixedStep);
        routines.Run(WaitKind::FixedStep);
        time.inFixedStep = false;
    }

    // Run again so that components created in the fixed steps are started before Update.
    life.RunStarts();
    life.RunHook<Component::kUpdate>([](Component& c) { c.Update(); });
    routines.Run(WaitKind::Frame);
    routines.Run(WaitKind::Seconds);
    routines.Run(WaitKind::SecondsRealtime);
    routines.Run(WaitKind::Until);
    routines.RunInvokes();
    modules_.Run(FramePhase::Update);
    modules_.Run(FramePhase::Animation);
    life.RunHook<Component::kLateUpdate>([](Component& c) { c.LateUpdate(); });
    modules_.Run(FramePhase::Layout);
    modules_.Run(FramePhase::Tweens);
    routines.Run(WaitKind::EndOfFrame);
    modules_.Run(FramePhase::EndOfFrame);
    life.FlushDestroys();
    scenes.Step();
}

// Speeds up by running more full frames, not longer ones, so step sizes stay the same. Speed 0
// counts as 1 and 20 as 8. Returns how many ran, fewer if a quit came in between.
int Engine::DisplayFrame(float unscaledDelta) {
    const int frames = std::clamp(time.speed, 1, 8);
    int ran = 0;
    for (; ran < frames && !quitRequested_; ++ran) Frame(unscaledDelta);
    return ran;
}

// Rounds to the nearest number of frames: 1 second in frames of 0.3 runs 3.
void Engine::RunFor(double seconds, float frame) {
    const auto frames = int64_t(seconds / frame + 0.5);
    for (int64_t i = 0; i < frames && !quitRequested_; ++i) Frame(frame);
}

// Does nothing if prefs were never opened.
void Engine::SyncStore() {
    if (prefs_) prefs_->Save();
}

void Engine::SetPause(bool paused) {
    Scope scope(*this);
    paused_ = paused;
    lifecycle_->ForEachLive([paused](Component& c) { c.OnApplicationPause(paused); });
    // Saved after the components were told, so what they write on pause is included. SetFocus does
    // the same on losing focus.
    if (paused) SyncStore();
}

void Engine::SetFocus(bool focused) {
    Scope scope(*this);
    focused_ = focused;
    lifecycle_->ForEachLive([focused](Component& c) { c.OnApplicationFocus(focused); });
    if (!focused) SyncStore();
}

void Engine::Quit() {
    Scope scope(*this);
    if (quitting_) return;
    // Set before any hook runs, so a hook that calls Quit again returns at once.
    quitting_ = true;
    lifecycle_->ForEachLive([](Component& c) { c.OnApplicationQuit(); });
    beforeSceneChange.Raise();
    // Comes after the quit hooks, so values they write are saved.
    SyncStore();
    for (Scene* s : scenes.loadedScenes()) {
        std::vector<GameObject*> roots;
        for (auto& r : s->roots_) roots.push_back(r.get());
        for (auto* r : roots) lifecycle_->DestroyNow(*r);
    }
    quitRequested_ = true;
}

}  // namespace engine
