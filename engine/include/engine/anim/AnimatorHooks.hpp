#pragma once

#include <string>

#include "engine/Archive.hpp"
#include "engine/anim/AnimationClip.hpp"

namespace engine {

class Animator;

// Implemented by components that want clip events by name. The animator calls every receiver on
// its own object, in component order, disabled ones included; true means the name was handled.
class IAnimationEventReceiver {
  public:
    virtual ~IAnimationEventReceiver() = default;
    virtual bool OnAnimationEvent(const std::string& name, const AnimationEventArg& arg) = 0;
};

class IStateEnterHandler {
  public:
    virtual ~IStateEnterHandler() = default;
    // Runs inside the animation update; the handler may set parameters or play another state.
    virtual void OnStateEnter(Animator& animator, const std::string& state) = 0;
};

// A behaviour attached to one state of a controller, built by type name from the controller's
// data (register types with AnimationModule::RegisterBehaviour). Each animator owns its own
// instances, so fields may hold per-object state.
class StateMachineBehaviour : public IStateEnterHandler {
  public:
    virtual const char* TypeName() const = 0;
    virtual void Serialize(Archive&) {}
    void OnStateEnter(Animator&, const std::string&) override {}
    virtual void OnStateExit(Animator&, const std::string&) {}
};

// A component on the animator's object that shows the clips' alpha track (a canvas group, a
// sprite); the animator writes the sampled alpha to every one of them.
class IAnimationAlphaTarget {
  public:
    virtual ~IAnimationAlphaTarget() = default;
    virtual void SetAnimationAlpha(float alpha) = 0;
};

}  // namespace engine
