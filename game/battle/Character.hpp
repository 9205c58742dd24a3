#pragma once

#include "battle/AttackCharacter.hpp"
#include "engine/Engine.hpp"
#include "engine/Tween.hpp"

namespace game {

class BattleManager;
class MovementCharacter;

// Base of the player's warriors: health, the hit shake and death. The battle registry holds a
// unit from its registration until `Died`.
class Character : public engine::Component {
  public:
    RR_COMPONENT(Character)
    engine::Event<double> TakenDamage;
    engine::Event<Character*> Died;  // once

    BattleManager* GetBattleManager() const { return _battleManager.Get(); }
    void SetBattleManager(BattleManager* m);
    AttackCharacter* GetAttackCharacter() const { return _attackCharacter.Get(); }
    MovementCharacter* GetMovementCharacter() const { return _movementCharacter.Get(); }
    double MaxHealth() const { return _maxHeath; }
    void SetMaxHealth(double h) { _maxHeath = h; }
    double CurrentHealth() const { return _currentHealth; }
    bool IsDeath() const { return _isDeath; }
    // Dead or off the field: nobody aims at it.
    bool IsTargetable() const { return !_isDeath && gameObject().activeInHierarchy(); }

    virtual void TakeDamage(double damage);
    virtual void Death();
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Stops walking after death; the kinds keep their own `_isMove` flags in the movement part.
    void StopAfterDeath();

    double _maxHeath = 100;
    double _currentHealth = 100;
    bool _isDeath = false;
    engine::Handle<MovementCharacter> _movementCharacter;
    engine::Handle<AttackCharacter> _attackCharacter;
    engine::Handle<engine::GameObject> _model;
    engine::Handle<BattleManager> _battleManager;
    engine::TweenHandle _hitTweener;
};

}  // namespace game
