#pragma once

#include "engine/Engine.hpp"

namespace game {

class Character;
class EnemieAnimator;
class Enemie;

// The melee attack of an enemy: no critical hits, no pay. Base of the ranged one.
class AttackEnemie : public engine::Component {
  public:
    RR_COMPONENT(AttackEnemie)

    double Damage() const { return _damage; }
    void SetDamage(double d) { _damage = d; }
    float GetDistanceAttack() const { return _distanceAttack; }
    float AttackCooldown() const { return _attackCooldown; }
    bool GetIsAttack() const { return _isAttack; }
    Character* GetTarget() const { return _target.Get(); }

    virtual Character* FindTarget();
    void Attack();
    virtual void AttackEffect();
    void ResetAttack(Enemie* enemie);
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;
    void StartCooldown();
    engine::Routine Cooldown();

    engine::Handle<Enemie> _baseEnemie;
    float _attackCooldown = 1;
    double _damage = 1;
    engine::Handle<EnemieAnimator> _animator;
    float _distanceAttack = 0;
    bool _isAttack = false;
    engine::Handle<Character> _target;
    engine::Subscription _died;
};

}  // namespace game
