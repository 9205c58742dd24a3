#include "engine/Engine.hpp"

#include <algorithm>

#include "engine/PlayerPrefs.hpp"

namespace engine {

namespace {
thread_local Engine* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) const {
    auto it = factories_.find(name);
    if (it == factories_.end()) return nullptr;
    return it->second();
}

Engine::Engine(EngineConfig config)
    : random(config.seed), scenes(*this), config_(std::move(config)) {
    wallClock_ = config_.wallClock ? config_.wallClock : std::make_shared<SystemWallClock>();
    resources.root = config_.contentDir;
    application.persistentDataPath = config_.dataDir;
    application.systemLanguage = config_.systemLanguage;
    scenes.persistent_->name_ = "DontDestroyOnLoad";
    scenes.persistent_->loaded_ = true;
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
        std::vector<GameObject*> roots;
        for (auto& r : scenes.active_->roots_) roots.push_back(r.get());
        for (auto* r : roots) DestroyNow(*r);
    }
    {
        std::vector<GameObject*> roots;
        for (auto& r : scenes.persistent_->roots_) roots.push_back(r.get());
        for (auto* r : roots) DestroyNow(*r);
    }
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
    for (auto& list : waiting_) list.clear();
    for (auto& heap : timed_) heap.clear();
    routines_.clear();
    services_.clear();
    prefs_.reset();
}

Engine& Engine::Current() {
    return *g_current;
}
Engine* Engine::TryCurrent() {
    return g_current;
}
Engine::Scope::Scope(Engine& e) : previous_(g_current) {
    g_current = &e;
}
Engine::Scope::~Scope() {
    g_current = previous_;
}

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

// ---- objects -------------------------------------------------------------------------------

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

void Engine::Register(Component& c) {
    c.slot_ = behaviours_.size();
    behaviours_.push_back(&c);
    const unsigned mask = c.HookMask();
    for (int k = 0; k < 3; ++k)
        if (mask & (1u << k)) {
            c.hookSlots_[k] = hookLists_[k].size();
            hookLists_[k].push_back(&c);
        }
}

void Engine::Unregister(Component& c) {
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

void Engine::CompactHookLists() {
    for (int k = 0; k < 3; ++k) {
        auto& list = hookLists_[k];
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

void Engine::Wake(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        if (!c.started_) {
            pendingStart_.push_back(&c);
            startsDirty_ = true;
        }
    }
    if (c.enabled_ && c.gameObject().activeInHierarchy() && !c.enabledCalled_ && !c.destroyPending_)
        EnableHook(c);
}

void Engine::EnableHook(Component& c) {
    c.enabledCalled_ = true;
    c.OnEnable();
}

void Engine::DisableHook(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.OnDisable();
}

void Engine::WakeScene(Scene& scene) {
    std::vector<Component*> all;
    scene.ForEach([&](GameObject& g) {
        if (!g.activeInHierarchy()) return;
        for (auto& c : g.components_) all.push_back(c.get());
    });
    for (Component* c : all) Wake(*c);
}

void Engine::SetActiveState(GameObject& object, bool nowActive) {
    if (nowActive) startsDirty_ = true;
    // Collect first: hooks may change the hierarchy.
    std::vector<Handle<Component>> comps;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        for (auto& c : g.components_) comps.emplace_back(c.get());
        for (auto& ch : g.children_)
            if (ch->activeSelf_) walk(*ch);
    };
    walk(object);
    for (auto& h : comps) {
        Component* c = h.Get();
        if (!c || c->destroyPending_) continue;
        if (nowActive) {
            if (wakeSuspended_ == 0) Wake(*c);
        } else {
            DisableHook(*c);
            StopRoutinesOf(*c);
        }
    }
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    object->destroyPending_ = true;
    destroyQueue_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    if (component->IndexedByWalks()) HierarchyChanged();
    destroyComponentQueue_.emplace_back(component);
}

void Engine::DestroyImmediate(GameObject* object) {
    if (object) DestroyNow(*object);
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.IndexedByWalks()) HierarchyChanged();
    DisableHook(c);
    StopRoutinesOf(c);
    if (c.awoken_) c.OnDestroy();
    Unregister(c);
    DropPendingStart(c);
}

void Engine::DestroyNow(GameObject& object) {
    Handle<GameObject> self(&object);
    object.destroyPending_ = true;
    std::vector<GameObject*> subtree;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        subtree.push_back(&g);
        g.destroyPending_ = true;
        for (auto& ch : g.children_) walk(*ch);
    };
    walk(object);
    for (GameObject* g : subtree)
        for (auto& c : g->components_) {
            DisableHook(*c);
            StopRoutinesOf(*c);
        }
    for (GameObject* g : subtree)
        for (auto& c : g->components_) {
            c->destroyPending_ = true;
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
            }
            Unregister(*c);
            DropPendingStart(*c);
        }
    for (auto& s : services_)
        for (GameObject* g : subtree) s->OnObjectDestroyed(*g);
    if (!self) return;  // a hook destroyed it already
    std::unique_ptr<GameObject> owned;
    // From the back: what dies soonest (shots, effects) was made last, so both the search and
    // the shift stay short however many objects the scene holds.
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->get() == &object) {
                owned = std::move(*it);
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

void Engine::FlushDestroys() {
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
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
        for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->slot_ = i;
        behaviourHoles_ = 0;
    }
    CompactHookLists();
}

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

template <unsigned hook, class Call>
void Engine::RunHook(Call call) {
    constexpr int k = hook == Component::kUpdate ? 0 : hook == Component::kFixedUpdate ? 1 : 2;
    auto& list = hookLists_[k];
    const size_t n = list.size();  // components made during the pass wait for the next
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->awoken_ && !c->destroyPending_ && c->started_ && c->enabled_ &&
            c->gameObject().activeInHierarchy())
            call(*c);
    }
}

void Engine::ForEachLive(const std::function<void(Component&)>& fn) {
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = behaviours_[i];
        if (c && c->awoken_ && !c->destroyPending_) fn(*c);
    }
}

// ---- routines ------------------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    if (!owner.gameObject().activeInHierarchy() || owner.destroyPending_) {
        Debug::LogWarning("Coroutine couldn't be started because the game object '" +
                          owner.gameObject().name() + "' is inactive!");
        return {};
    }
    auto h = routine.Release();
    if (!h) return {};
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = &owner;
    entry->handle = h;
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    owner.routineCount_++;
    const RoutineHandle result{e.id};
    Resume(e);
    return result;
}

void Engine::Resume(RoutineEntry& e) {
    // `e` stays valid: entries are only freed by CollectRoutines, never while running.
    e.running = true;
    e.lastFrame = time.frameCount;
    auto h = e.handle;
    h.promise().wait = WaitKind::None;
    h.resume();
    e.running = false;
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& ex) {
            Debug::LogException(std::string("Exception in a routine: ") + ex.what());
        } catch (...) {
            Debug::LogException("Exception in a routine");
        }
        h.promise().error = nullptr;
        MarkStopped(e);
    }
    if (h.done()) e.finished = true;
    if (e.finished || e.stopped) {
        if (e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
        if (e.owner && !e.stopped) e.owner->routineCount_--;
        MarkStopped(e);
        e.owner = nullptr;
        return;
    }
    e.kind = h.promise().wait;
    if (e.kind == WaitKind::None) e.kind = WaitKind::Frame;  // a bare co_await of something else
    if (e.kind == WaitKind::Seconds) e.wakeAt = timeD_ + h.promise().seconds;
    if (e.kind == WaitKind::SecondsRealtime) e.wakeAt = unscaledD_ + h.promise().seconds;
    Enlist(e);
}

namespace {
int TimedSlot(WaitKind kind) {
    return kind == WaitKind::Seconds ? 0 : kind == WaitKind::SecondsRealtime ? 1 : -1;
}
// Min-heap by wake time, then start order.
bool WakesLater(const auto& a, const auto& b) {
    return a.wakeAt != b.wakeAt ? a.wakeAt > b.wakeAt : a.id > b.id;
}
bool ById(const auto& a, const auto& b) {
    return a.id < b.id;
}
}  // namespace

void Engine::Enlist(RoutineEntry& e) {
    e.listed = true;
    if (const int t = TimedSlot(e.kind); t >= 0) {
        timed_[t].push_back({e.wakeAt, e.id, &e});
        std::push_heap(timed_[t].begin(), timed_[t].end(), WakesLater<Timed, Timed>);
    } else {
        auto& list = waiting_[size_t(e.kind)];
        if (!list.empty() && list.back().id > e.id) waitingUnsorted_[size_t(e.kind)] = true;
        list.push_back({e.id, &e});
    }
}

void Engine::MarkStopped(RoutineEntry& e) {
    if (e.stopped) return;
    e.stopped = true;
    ++endedRoutines_;
    if (const int t = TimedSlot(e.kind); t >= 0 && e.listed) ++timedStopped_[t];
}

Engine::RoutineEntry* Engine::FindRoutine(uint64_t id) const {
    // Entries stay in start order, and ids grow with every start.
    auto it = std::lower_bound(
        routines_.begin(), routines_.end(), id,
        [](const std::unique_ptr<RoutineEntry>& e, uint64_t v) { return e->id < v; });
    return it != routines_.end() && (*it)->id == id ? it->get() : nullptr;
}

void Engine::StopRoutine(RoutineHandle handle) {
    RoutineEntry* e = FindRoutine(handle.id);
    if (!e || e->stopped) return;
    if (e->owner) e->owner->routineCount_--;
    e->owner = nullptr;
    MarkStopped(*e);
    if (!e->running && e->handle) {
        e->handle.destroy();
        e->handle = {};
    }
}

bool Engine::RoutineRunning(RoutineHandle handle) const {
    if (!handle) return false;
    const RoutineEntry* e = FindRoutine(handle.id);
    return e && !e->stopped;
}

void Engine::StopRoutinesOf(const Component& c) {
    // From the back, and only until every live routine of `c` is found: a shot dying with its
    // one routine costs a few steps, not a walk over every routine of the battle.
    int left = c.routineCount_;
    for (auto it = routines_.rbegin(); left > 0 && it != routines_.rend(); ++it) {
        RoutineEntry* e = it->get();
        if (e->owner != &c || e->stopped) continue;
        --left;
        e->owner = nullptr;
        MarkStopped(*e);
        if (!e->running && e->handle) {
            e->handle.destroy();
            e->handle = {};
        }
    }
    const_cast<Component&>(c).routineCount_ = 0;
}

void Engine::RunRoutines(WaitKind kind) {
    if (TimedSlot(kind) >= 0) return RunTimedRoutines(kind);
    auto& list = waiting_[size_t(kind)];
    if (list.empty()) return;
    // Start order, the order every pass resumes in; others may have joined out of it.
    if (waitingUnsorted_[size_t(kind)]) {
        std::sort(list.begin(), list.end(), ById<Waiting, Waiting>);
        waitingUnsorted_[size_t(kind)] = false;
    }
    // Those that wait again, and those started meanwhile, gather in the emptied list and are
    // not looked at again in this pass.
    auto& batch = routineBatch_;
    batch.clear();
    batch.swap(list);
    size_t kept = 0;
    for (size_t i = 0; i < batch.size(); ++i) {
        const Waiting w = batch[i];
        RoutineEntry* e = w.entry;
        if (e->stopped) {
            e->listed = false;
            continue;
        }
        bool ready = !e->running;
        if (ready && kind == WaitKind::Frame) ready = e->lastFrame != time.frameCount;
        if (ready && kind == WaitKind::Until)
            ready = e->lastFrame != time.frameCount && e->handle.promise().until &&
                    e->handle.promise().until();
        if (!ready) {
            batch[kept++] = w;
            continue;
        }
        e->listed = false;
        Resume(*e);
    }
    batch.resize(kept);
    if (!list.empty() && !batch.empty() && batch.back().id > list.front().id)
        waitingUnsorted_[size_t(kind)] = true;
    batch.insert(batch.end(), list.begin(), list.end());
    list.swap(batch);
    CollectRoutines();
}

void Engine::RunTimedRoutines(WaitKind kind) {
    const size_t t = kind == WaitKind::Seconds ? 0 : 1;
    auto& heap = timed_[t];
    if (heap.empty()) return;
    const double now = (kind == WaitKind::Seconds ? timeD_ : unscaledD_) + kTimeEpsilon;
    auto& due = timedBatch_;
    due.clear();
    while (!heap.empty() && heap.front().wakeAt <= now) {
        std::pop_heap(heap.begin(), heap.end(), WakesLater<Timed, Timed>);
        due.push_back(heap.back());
        heap.pop_back();
    }
    std::sort(due.begin(), due.end(), ById<Timed, Timed>);
    auto& deferred = timedDeferred_;
    deferred.clear();
    for (const Timed& d : due) {
        RoutineEntry* e = d.entry;
        if (e->stopped) {
            e->listed = false;
            --timedStopped_[t];
            continue;
        }
        // Ran this frame already (started in it, say): it wakes from the next frame on.
        if (e->running || e->lastFrame == time.frameCount) {
            deferred.push_back(d);
            continue;
        }
        e->listed = false;
        Resume(*e);
    }
    for (const Timed& d : deferred) {
        heap.push_back(d);
        std::push_heap(heap.begin(), heap.end(), WakesLater<Timed, Timed>);
    }
    // Stopped sleepers would otherwise stay until their wake time, however far off.
    if (heap.size() > 64 && timedStopped_[t] * 2 > heap.size()) {
        std::erase_if(heap, [](const Timed& d) {
            if (!d.entry->stopped) return false;
            d.entry->listed = false;
            return true;
        });
        std::make_heap(heap.begin(), heap.end(), WakesLater<Timed, Timed>);
        timedStopped_[t] = 0;
    }
    CollectRoutines();
}

void Engine::CollectRoutines() {
    // Amortised: a walk over every entry only once a good share of them has ended.
    if (endedRoutines_ < routines_.size() / 4 + 16) return;
    size_t left = 0;
    std::erase_if(routines_, [&left](const std::unique_ptr<RoutineEntry>& e) {
        if (!e->stopped) return false;
        if (e->running || e->handle || e->listed) {
            ++left;
            return false;
        }
        return true;
    });
    endedRoutines_ = left;
}

void Engine::RunInvokes() {
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeEntry* e = invokes_[i].get();
        if (e->cancelled || e->frame == time.frameCount) continue;
        if (timeD_ + kTimeEpsilon < e->wakeAt) continue;
        e->cancelled = true;
        auto call = std::move(e->call);
        if (call) call();
    }
    std::erase_if(invokes_, [](const std::unique_ptr<InvokeEntry>& e) { return e->cancelled; });
}

// ---- frame ---------------------------------------------------------------------------------

// A component waits at most once; the newest wait at the back.
void Engine::DropPendingStart(Component& c) {
    if (c.started_) return;
    for (auto it = pendingStart_.rbegin(); it != pendingStart_.rend(); ++it)
        if (*it == &c) {
            pendingStart_.erase(std::next(it).base());
            return;
        }
}

void Engine::RunStarts() {
    if (!startsDirty_) return;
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
        for (Component* c : pendingStart_)
            if (!c->started_ && c->enabled_ && c->gameObject().activeInHierarchy() &&
                !c->destroyPending_)
                progress = true;
        if (!progress) break;
    }
}

void Engine::FirstFrame() {
    started_ = true;
    // Just after creation at start-up the platform reports no pause and focus.
    ForEachLive([](Component& c) { c.OnApplicationPause(false); });
    ForEachLive([](Component& c) { c.OnApplicationFocus(true); });
}

void Engine::Frame(float unscaledDelta) {
    Scope scope(*this);
    if (quitRequested_) return;
    time.frameCount++;
    time.unscaledDeltaTime = unscaledDelta;
    time.deltaTime = unscaledDelta * time.timeScale;
    unscaledD_ += unscaledDelta;
    timeD_ += double(time.deltaTime);
    time.unscaledTime = float(unscaledD_);
    time.time = float(timeD_);
    time.realtimeSinceStartup = unscaledD_;

    mainThread.Drain();
    RunStarts();
    if (!started_) FirstFrame();

    fixedAccumulator_ += double(time.deltaTime);
    const double step = time.fixedDeltaTime;
    while (fixedAccumulator_ + kTimeEpsilon >= step) {
        fixedAccumulator_ -= step;
        time.fixedTime += time.fixedDeltaTime;
        time.inFixedStep = true;
        RunHook<Component::kFixedUpdate>([](Component& c) { c.FixedUpdate(); });
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnFixedStep();
        RunRoutines(WaitKind::FixedStep);
        time.inFixedStep = false;
    }

    RunStarts();
    RunHook<Component::kUpdate>([](Component& c) { c.Update(); });
    RunRoutines(WaitKind::Frame);
    RunRoutines(WaitKind::Seconds);
    RunRoutines(WaitKind::SecondsRealtime);
    RunRoutines(WaitKind::Until);
    RunInvokes();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnUpdate();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnAnimation();
    RunHook<Component::kLateUpdate>([](Component& c) { c.LateUpdate(); });
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnLateUpdate();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnRender();
    RunRoutines(WaitKind::EndOfFrame);
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnEndOfFrame();
    FlushDestroys();
    scenes.Step();
}

void Engine::RunFor(double seconds, float frame) {
    const auto frames = int64_t(seconds / frame + 0.5);
    for (int64_t i = 0; i < frames && !quitRequested_; ++i) Frame(frame);
}

// ---- application ---------------------------------------------------------------------------

// A phone may kill the app once it is in the background: make the store power-loss safe then.
void Engine::SyncStore() {
    if (prefs_) prefs_->Save();
}

void Engine::SetPause(bool paused) {
    Scope scope(*this);
    paused_ = paused;
    ForEachLive([paused](Component& c) { c.OnApplicationPause(paused); });
    if (paused) SyncStore();
}

void Engine::SetFocus(bool focused) {
    Scope scope(*this);
    focused_ = focused;
    ForEachLive([focused](Component& c) { c.OnApplicationFocus(focused); });
    if (!focused) SyncStore();
}

void Engine::Quit() {
    Scope scope(*this);
    if (quitting_) return;
    quitting_ = true;
    ForEachLive([](Component& c) { c.OnApplicationQuit(); });
    beforeSceneChange.Raise();
    SyncStore();
    for (Scene* s : scenes.loadedScenes()) {
        std::vector<GameObject*> roots;
        for (auto& r : s->roots_) roots.push_back(r.get());
        for (auto* r : roots) DestroyNow(*r);
    }
    quitRequested_ = true;
}

}  // namespace engine

namespace engine {

bool Engine::Boot(const std::string& firstScene) {
    Scope scope(*this);
    for (auto& hook : beforeFirstScene_) hook(*this);
    beforeFirstScene_.clear();
    return scenes.LoadScene(firstScene);
}

}  // namespace engine
