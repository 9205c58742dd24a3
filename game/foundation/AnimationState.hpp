#pragma once

#include <string>

#include "engine/anim/AnimatorHooks.hpp"

namespace game {

// On a state of an animation controller: entering the state plays a skeletal animation on the
// animator's object.
class AnimationState : public engine::StateMachineBehaviour {
  public:
    const char* TypeName() const override { return "AnimationState"; }
    void OnStateEnter(engine::Animator& animator, const std::string& state) override;
    void Serialize(engine::Archive& a) override {
        a("animationName", animationName);
        a("speed", speed);
        a("isLoop", isLoop);
    }

    std::string animationName;
    float speed = 1;
    bool isLoop = true;
};

}  // namespace game
