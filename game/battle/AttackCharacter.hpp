#pragma once

#include "engine/Engine.hpp"

namespace game {

class Character;
class EnemyCastle;
class Enemie;
class UnitAnimator;

// The melee attack of a player unit; pays gold for every hit that lands and says so through
// CointAdded. Base of the ranged attack.
class AttackCharacter : public engine::Component {
  public:
    RR_COMPONENT(AttackCharacter)
    // Coins paid, the target's object (never null when raised), whether the hit was critical.
    engine::Event<int, engine::GameObject*, bool> CointAdded;

    float AttackCooldown() const { return _attackCooldown; }
    float Damage() const { return _damage; }
    void SetDamage(float d) { _damage = d; }
    float GetDistanceAttack() const { return _distanceAttack; }
    void SetReward(int r) { _reward = r; }
    int GetReward() const { return _reward; }
    bool GetIsAttack() const { return _isAttack; }
    EnemyCastle* GetEnemyCastle() const { return _enemyCastle.Get(); }
    void SetEnemyCastle(EnemyCastle* castle);
    Enemie* GetTarget() const { return _target.Get(); }

    // The nearest registered enemy, or null.
    virtual Enemie* FindTarget();
    // Starts the swing; the blow lands at the animation's "shot" (AttackEffect).
    void Attack();
    virtual void AttackEffect();
    bool CheckCritDamage();

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void StartCooldown();
    engine::Routine Cooldown();
    // Damage of one blow or shot, raised by a critical draw.
    float RollDamage(bool& critical);
    void PayGold(int coins);

    float _attackCooldown = 1;
    float _damage = 0;
    float _distanceAttack = 0;
    int _reward = 0;
    bool _isAttack = false;
    engine::Handle<Character> _baseCharacter;
    engine::Handle<UnitAnimator> _animator;
    engine::Handle<Enemie> _target;
    engine::Handle<EnemyCastle> _enemyCastle;
};

}  // namespace game
