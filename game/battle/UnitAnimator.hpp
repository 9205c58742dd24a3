#pragma once

#include "engine/Engine.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

namespace game {

class AttackCharacter;
class Character;
class MovementCharacter;

// Bridges a warrior to its state machine and skeletal animation: the parameters it sets, and the
// skeletal events "shot", "spawn" and "destroy" it turns into the blow, the end of the spawn and
// the removal of the unit.
class UnitAnimator : public engine::Component, public engine::IAnimationEventReceiver {
  public:
    RR_COMPONENT(UnitAnimator)

    // False when there is no state machine to play the swing (the caller lands the blow itself).
    bool PlayAttack();
    void PlayDeath(Character* unit);
    void PlayMove(float speed);
    void SetIsFront(bool value);
    // Animation callbacks.
    void DeathEffect();
    void AttackEffect();
    void SpawnEffect();

    bool OnAnimationEvent(const std::string& name, const engine::AnimationEventArg& arg) override;
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

  private:
    void OnSkeletonEvent(const std::string& name);

    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::SkeletonAnimation> _skeletonAnimation;
    engine::Handle<AttackCharacter> _attack;
    engine::Handle<MovementCharacter> _movementCharacter;
    engine::Handle<Character> _unit;
    engine::Subscription _skeletonEvents;
    engine::Subscription _died;
    // What the state machine last got: parameters are set every frame, looked up by name.
    float _sentSpeed = -1;
    int _sentFront = -1;
};

}  // namespace game
