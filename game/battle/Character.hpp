#pragma once

#include "engine/Engine.hpp"

namespace game {

class BattleManager;
class EnemyCastle;
class Enemie;

// The attack part of a player unit: pays gold per hit and says so through CointAdded.
class AttackCharacter : public engine::Component {
  public:
    RR_COMPONENT(AttackCharacter)
    // Coins paid, the target's object, whether the hit was critical.
    engine::Event<int, engine::GameObject*, bool> CointAdded;

    EnemyCastle* GetEnemyCastle() const { return _enemyCastle.Get(); }
    void SetEnemyCastle(EnemyCastle* castle);
    float Damage() const { return _damage; }
    void SetDamage(float d) { _damage = d; }
    void SetReward(int r) { _reward = r; }
    int GetReward() const { return _reward; }
    void Serialize(engine::Archive& a) override;

  protected:
    float _attackCooldown = 1;
    float _damage = 0;
    float _distanceAttack = 0;
    int _reward = 0;
    bool _isAttack = false;
    engine::Handle<EnemyCastle> _enemyCastle;
};

// Base of the player's warriors.
class Character : public engine::Component {
  public:
    RR_COMPONENT(Character)
    engine::Event<double> TakenDamage;
    engine::Event<Character*> Died;

    BattleManager* GetBattleManager() const { return _battleManager.Get(); }
    void SetBattleManager(BattleManager* m);
    AttackCharacter* GetAttackCharacter() const { return _attackCharacter.Get(); }
    double MaxHealth() const { return _maxHeath; }
    void SetMaxHealth(double h) { _maxHeath = h; }
    double CurrentHealth() const { return _currentHealth; }
    bool IsDeath() const { return _isDeath; }
    virtual void TakeDamage(double damage);
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    virtual void Death();
    void OnDestroy() override;

    double _maxHeath = 100;
    double _currentHealth = 100;
    bool _isDeath = false;
    engine::Handle<AttackCharacter> _attackCharacter;
    engine::Handle<BattleManager> _battleManager;
};

}  // namespace game
