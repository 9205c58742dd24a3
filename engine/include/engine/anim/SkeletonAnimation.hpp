#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/anim/Skeleton.hpp"
#include "engine/anim/SkeletonAnimationState.hpp"

namespace engine {

class Time;

// A skeletal animation on a scene object (also an interface element: it draws through the
// frontend either way). Advanced in the animation phase, after the animators, by frame time x
// `timeScale` x each entry's time scale; a disabled one holds where it is.
class SkeletonAnimation : public Component {
  public:
    RR_COMPONENT(SkeletonAnimation)

    float timeScale = 1;
    bool unscaledTime = false;
    // Before the skeleton: the state is what every frame touches.
    SkeletonAnimationState state;
    Skeleton skeleton;

    // Fields: "skeletonData" (resource path), "initialSkin" (default "default"), "animationName"
    // and "loop" (played on track 0 from the start), "timeScale", "unscaledTime"; saving also
    // writes the "currentAnimation" of track 0.
    void Serialize(Archive& a) override;

    // Throws ContentError on bad data. Resets the skeleton to the setup pose with the initial
    // skin and plays the initial animation, if any.
    void SetSkeletonData(const std::string& path);
    void SetSkeletonData(std::shared_ptr<const SkeletonData> data);
    const std::string& skeletonDataPath() const { return dataPath_; }

    // What the slot shows now: the skeleton's attachment, replaced by the attachment keys of the
    // animations playing (a higher track over a lower one). Empty for none.
    std::string ShownAttachment(const std::string& slot) const;

    std::string initialSkin = "default";
    std::string animationName;
    bool loop = false;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AnimationModule;
    void Tick(const Time& t);
    void Initialize();

    std::string dataPath_;
    std::shared_ptr<const SkeletonData> data_;
    bool registered_ = false;
    size_t serviceSlot_ = 0;  // place in the animation service's list while registered
};

}  // namespace engine
