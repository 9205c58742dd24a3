/*
 * Finds objects by path and replaces the active scene. A load has two halves: Prepare picks a
 * source and gets a build function from it, and Activate builds the new scene, then destroys the
 * old one only if that worked. LoadScene runs both at once, while LoadSceneAsync queues an
 * operation that Step moves along, front first. The persistent scene is listed beside the active
 * one and takes no part in the swap.
 */
#include "engine/Scene.hpp"

#include "Lifecycle.hpp"
#include "engine/Engine.hpp"

namespace engine {

namespace {
// Whole segments only: Orc fits Camp/Orc but not Camp/BigOrc. An empty suffix matches nothing.
bool PathEndsWith(const std::string& path, const std::string& suffix) {
    if (suffix.empty() || path.size() < suffix.size()) return false;
    if (path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    return path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/';
}

// An object awaiting destruction can't match, though its children are still searched.
GameObject* FindIn(GameObject& g, const std::string& suffix) {
    if (!g.destroyPending() && PathEndsWith(g.Path(), suffix)) return &g;
    for (auto& c : g.children())
        if (GameObject* f = FindIn(*c, suffix)) return f;
    return nullptr;
}

// Reads the size anew at each step instead of holding iterators, so fn may append children; those
// are visited too.
void Walk(GameObject& g, const std::function<void(GameObject&)>& fn) {
    fn(g);
    for (size_t i = 0; i < g.children().size(); ++i) Walk(*g.children()[i], fn);
}
}  // namespace

GameObject* Scene::Find(const std::string& pathSuffix) const {
    for (auto& r : roots_)
        if (GameObject* g = FindIn(*r, pathSuffix)) return g;
    return nullptr;
}

void Scene::ForEach(const std::function<void(GameObject&)>& fn) const {
    for (size_t i = 0; i < roots_.size(); ++i) Walk(*roots_[i], fn);
}

bool SceneManager::HasScene(const std::string& name) const {
    for (auto& s : sources_)
        if (s.has && s.has(name)) return true;
    return false;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    if (active_) out.push_back(active_.get());
    out.push_back(persistent_.get());
    return out;
}

// Tells whether a list from loadedScenes is still current without building a new one.
bool SceneManager::LoadedScenesAre(const std::vector<Scene*>& scenes) const {
    return scenes.size() == (active_ ? 2u : 1u) && (!active_ || scenes.front() == active_.get()) &&
           scenes.back() == persistent_.get();
}

Scene& SceneManager::CreateScene(const std::string& name) {
    if (active_) {
        // Copied out first, as destroying a root may change roots_ during the loop.
        std::vector<GameObject*> roots;
        for (auto& r : active_->roots_) roots.push_back(r.get());
        for (auto* r : roots) engine_.lifecycle().DestroyNow(*r);
    }
    active_ = std::make_unique<Scene>();
    active_->name_ = name;
    active_->loaded_ = true;
    return *active_;
}

// Ends the operation itself on failure, setting done_ before the events so that listeners see the
// final state. The search doesn't stop at a match, so the last source that has the name is used.
bool SceneManager::Prepare(AsyncOperation& op) {
    op.prepared_ = true;
    const SceneSource* source = nullptr;
    for (auto& s : sources_)
        if (s.has && s.has(op.scene_)) source = &s;
    try {
        if (!source) throw std::runtime_error("no scene named \"" + op.scene_ + "\"");
        op.build_ = source->prepare(op.scene_);
        return true;
    } catch (const std::exception& e) {
        op.error_ = e.what();
    }
    Debug::LogError("Scene \"" + op.scene_ + "\" failed to load: " + op.error_);
    op.done_ = true;
    loadFailed.Raise(op.scene_, op.error_);
    op.completed.Raise();
    return false;
}

// Builds beside the old scene with waking suspended. If the build throws, the partial scene is
// destroyed and the old one stays active.
void SceneManager::Activate(AsyncOperation& op) {
    auto scene = std::make_unique<Scene>();
    scene->name_ = op.scene_;
    engine_.lifecycle().wakeSuspended++;
    try {
        op.build_(*scene);
    } catch (const std::exception& e) {
        op.error_ = e.what();
    }
    engine_.lifecycle().wakeSuspended--;
    if (!op.error_.empty()) {
        std::vector<GameObject*> roots;
        for (auto& r : scene->roots_) roots.push_back(r.get());
        for (auto* r : roots) engine_.lifecycle().DestroyNow(*r);
        Debug::LogError("Scene \"" + op.scene_ + "\" failed to load: " + op.error_);
        op.done_ = true;
        loadFailed.Raise(op.scene_, op.error_);
        op.completed.Raise();
        return;
    }
    // Raised while the old scene's objects still exist.
    engine_.beforeSceneChange.Raise();
    engine_.SyncStore();
    if (active_) {
        std::vector<GameObject*> roots;
        for (auto& r : active_->roots_) roots.push_back(r.get());
        for (auto* r : roots) engine_.lifecycle().DestroyNow(*r);
    }
    active_ = std::move(scene);
    active_->loaded_ = true;
    // Components wake only after active_ points to the new scene, so their hooks find it as the
    // active one.
    engine_.WakeScene(*active_);
    op.progress_ = 1;
    op.done_ = true;
    sceneLoaded.Raise(*active_);
    op.completed.Raise();
}

bool SceneManager::LoadScene(const std::string& name) {
    AsyncOperation op;
    op.scene_ = name;
    if (!Prepare(op)) return false;
    Activate(op);
    return op.error_.empty();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    queue_.push_back(op);
    return op;
}

// From progress 0, three calls show 0.3, 0.6 and 0.9, and the fourth is the first that can
// activate. An operation held back by allowSceneActivation also holds up those queued behind it.
void SceneManager::Step() {
    if (queue_.empty()) return;
    auto op = queue_.front();
    if (!op->prepared_) {
        if (!Prepare(*op)) {
            queue_.erase(queue_.begin());
            return;
        }
    }
    // Loading shows as progress over a few frames, then waits at 0.9 for activation.
    if (op->progress_ < 0.9f) {
        op->progress_ = std::min(0.9f, op->progress_ + 0.3f);
        return;
    }
    if (!op->allowSceneActivation) return;
    // Taken off before activation, since an event handler may queue another load.
    queue_.erase(queue_.begin());
    Activate(*op);
}

}  // namespace engine
