#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/anim/AnimationClip.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/anim/AnimatorHooks.hpp"
#include "engine/anim/SkeletonData.hpp"

namespace engine {

class Animator;
class SkeletonAnimation;

// The animation phase: every enabled animator in the order they were enabled, then every
// skeletal animation, so a skeletal animation that a state's enter hook sets plays from this
// frame on. Also the per-engine cache of animation data and the registry of state behaviours.
class AnimationModule : public FrameModule {
  public:
    explicit AnimationModule(Engine& engine) : engine_(engine) {}

    template <class T>
    void RegisterBehaviour(const std::string& type) {
        behaviourTypes_[type] = [] { return std::make_unique<T>(); };
    }
    bool HasBehaviour(const std::string& type) const { return behaviourTypes_.count(type) != 0; }
    // Builds and fills one behaviour; throws ContentError naming the controller file, the state
    // and the field when the type is unknown or a field is bad.
    std::unique_ptr<StateMachineBehaviour> CreateBehaviour(const AnimatorBehaviourData& data,
                                                           const std::string& file,
                                                           const std::string& state,
                                                           const std::string& field) const;

    // By resource path under the content folder ("animations/controllers/Curtain"), parsed once
    // per engine; throw ContentError on bad data (failed loads are not cached).
    std::shared_ptr<const AnimatorController> LoadController(const std::string& path);
    std::shared_ptr<const AnimationClip> LoadClip(const std::string& path);
    std::shared_ptr<const SkeletonData> LoadSkeleton(const std::string& path);
    void ClearCache();

    void OnAnimation() override;

  private:
    friend class Animator;
    friend class SkeletonAnimation;
    void Add(Animator& a);
    void Remove(Animator& a);
    void Add(SkeletonAnimation& s);
    void Remove(SkeletonAnimation& s);
    const Json& Load(const std::string& path, std::string& file);
    template <class T>
    static void Enlist(std::vector<T*>& list, T& c);
    template <class T>
    static void Delist(std::vector<T*>& list, size_t& holes, T& c);
    template <class T>
    static void Compact(std::vector<T*>& list, size_t& holes);

    Engine& engine_;
    std::map<std::string, std::function<std::unique_ptr<StateMachineBehaviour>()>> behaviourTypes_;
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
    std::map<std::string, std::shared_ptr<const SkeletonData>> skeletonData_;
    // Plain pointers: a component is listed from OnEnable to OnDisable, which always runs
    // before it is destroyed, and knows its place so leaving costs no search.
    std::vector<Animator*> animators_;
    std::vector<SkeletonAnimation*> skeletons_;
    size_t animatorHoles_ = 0, skeletonHoles_ = 0;
    int iterating_ = 0;
};

// "Animator" and "SkeletonAnimation".
void RegisterAnimationComponents(ComponentRegistry& registry);

}  // namespace engine
