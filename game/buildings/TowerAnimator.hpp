/*
 * Links a tower to its animation: callers ask for a clip through the Play methods, and the
 * animation answers with named events that end in calls on the tower.
 */
#pragma once

#include "engine/Engine.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

namespace game {

class Tower;

// Drives the tower's animation and turns its events into the tower's shots and effects.
class TowerAnimator : public engine::Component, public engine::IAnimationEventReceiver {
  public:
    RR_COMPONENT(TowerAnimator)

    void PlayOpen();
    void PlayBuildUp();
    void PlayAttack();
    // Animation-event targets.
    void BuildCompletedEffect();
    void AttackEffect();

    bool OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) override;
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    void Trigger(const char* name);
    void OnSkeletonEvent(const std::string& name);

    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::SkeletonAnimation> _skeletonAnimation;
    engine::Handle<Tower> _tower;
    // The handler behind it captures `this`, so the subscription is held as a member to share the
    // component's lifetime.
    engine::Subscription _skeletonEvents;
};

}  // namespace game
