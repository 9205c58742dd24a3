#pragma once

#include <string>

#include "battle/FighterSide.hpp"
#include "engine/Engine.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

namespace game {

// Bridges a fighter to its state machine and skeletal animation: the parameters it sets, and the
// skeletal events "shot", "spawn" and "destroy" it turns into the blow, the end of the spawn and
// the fighter's removal (which each side decides). Instantiated for both sides in
// FighterAnimator.cpp.
template <class Side>
class FighterAnimator : public engine::Component, public engine::IAnimationEventReceiver {
  public:
    // False when there is no state machine to play the swing (the caller lands the blow itself).
    bool PlayAttack();
    void PlayDeath(typename Side::Self* fighter);
    void PlayMove(float speed);
    void SetIsFront(bool value);
    // Animation callbacks.
    virtual void DeathEffect() = 0;
    void AttackEffect();
    void SpawnEffect();

    bool OnAnimationEvent(const std::string& name, const engine::AnimationEventArg& arg) override;
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

    engine::Handle<typename Side::Self> _unit;

  private:
    // Runs the effect the skeleton's or the state machine's event of that name stands for.
    bool RunEffect(const std::string& name, bool fromSkeleton);

    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::SkeletonAnimation> _skeletonAnimation;
    engine::Handle<typename Side::Attack> _attack;
    engine::Handle<typename Side::Movement> _movement;
    engine::Subscription _skeletonEvents;
    engine::Subscription _died;
    // What the state machine last got: parameters are set every frame, looked up by name.
    float _sentSpeed = -1;
    int _sentFront = -1;
};

}  // namespace game
