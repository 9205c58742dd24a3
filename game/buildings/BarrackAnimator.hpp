/*
 * Declares the two-way link between a barrack and its art: Play methods send triggers out, and the
 * effect methods answer the events that come back.
 */
#pragma once

#include "engine/Engine.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

namespace game {

class Barrack;

// Drives the barrack's animation and turns its events into the barrack's effects.
class BarrackAnimator : public engine::Component, public engine::IAnimationEventReceiver {
  public:
    RR_COMPONENT(BarrackAnimator)

    void PlayOpen();
    void PlayBuildUp();
    void PlaySpawn();
    // Animation-event targets.
    void BuildCompletedEffect();
    void SpawnEffect();

    bool OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) override;
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    void Trigger(const char* name);
    void OnSkeletonEvent(const std::string& name);

    // The three handles may be set by the level data; Awake searches for the ones left empty.
    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::SkeletonAnimation> _skeletonAnimation;
    engine::Handle<Barrack> _barrack;
    // The subscribed callback captures this component, so its subscription is kept as a member
    // here.
    engine::Subscription _skeletonEvents;
};

}  // namespace game
