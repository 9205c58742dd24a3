#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"

namespace engine {

class Engine;

class Scene {
  public:
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    bool isLoaded() const { return loaded_; }
    // The first object, in scene order, whose path ends with `pathSuffix` ("Canvas/Store").
    GameObject* Find(const std::string& pathSuffix) const;
    // Every object depth-first in scene order.
    void ForEach(const std::function<void(GameObject&)>& fn) const;

  private:
    friend class Engine;
    friend class GameObject;
    friend class Lifecycle;
    friend class SceneManager;
    std::string name_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// A scene load with activation held back: progress stops at 0.9 until activation is allowed.
class AsyncOperation {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return scene_; }
    const std::string& error() const { return error_; }
    Event<> completed;

  private:
    friend class SceneManager;
    std::string scene_;
    float progress_ = 0;
    bool done_ = false;
    bool prepared_ = false;
    std::string error_;
    std::function<void(Scene&)> build_;
};

// Where scene content comes from: `prepare` parses and checks a scene (throwing ContentError on bad
// data) and returns what builds its objects.
struct SceneSource {
    std::function<bool(const std::string& name)> has;
    std::function<std::function<void(Scene&)>(const std::string& name)> prepare;
};

class SceneManager {
  public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void AddSource(SceneSource source) { sources_.push_back(std::move(source)); }
    bool HasScene(const std::string& name) const;

    // Replaces every loaded scene but the persistent one, now.
    bool LoadScene(const std::string& name);
    // Later loads wait behind earlier ones.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }
    std::vector<Scene*> loadedScenes() const;
    // Whether `scenes` is what loadedScenes() gives now, without building that list.
    bool LoadedScenesAre(const std::vector<Scene*>& scenes) const;

    // Raised with the scene name and the error line when a scene fails to load.
    Event<const std::string&, const std::string&> loadFailed;
    Event<Scene&> sceneLoaded;

    // Called by the frame loop at the end of each frame.
    void Step();
    Scene& CreateScene(const std::string& name);  // an empty active scene, for tests and tools

  private:
    friend class Engine;
    bool Prepare(AsyncOperation& op);
    void Activate(AsyncOperation& op);
    Engine& engine_;
    std::vector<SceneSource> sources_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_ = std::make_unique<Scene>();
    std::vector<std::shared_ptr<AsyncOperation>> queue_;
};

}  // namespace engine
