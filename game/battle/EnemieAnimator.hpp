#pragma once

#include "engine/Engine.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

namespace game {

class AttackEnemie;
class Enemie;
class MovementEnemie;

// Bridges an enemy to its animations; "destroy" sends the enemy back to the castle's pool.
class EnemieAnimator : public engine::Component, public engine::IAnimationEventReceiver {
  public:
    RR_COMPONENT(EnemieAnimator)

    bool PlayAttack();
    void PlayDeath(Enemie* enemie);
    void PlayMove(float speed);
    void SetIsFront(bool value);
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
    engine::Handle<AttackEnemie> _attack;
    engine::Handle<MovementEnemie> _movementEnemie;
    engine::Handle<Enemie> _unit;
    engine::Subscription _skeletonEvents;
    engine::Subscription _died;
    // What the state machine last got: parameters are set every frame, looked up by name.
    float _sentSpeed = -1;
    int _sentFront = -1;
};

}  // namespace game
