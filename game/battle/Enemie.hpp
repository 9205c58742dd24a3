#pragma once

#include "engine/Engine.hpp"
#include "engine/Tween.hpp"

namespace game {

class AttackEnemie;
class BattleManager;
class CellEnemy;
class HealthCanvas;
class MovementEnemie;

// Base of the castle's fighters. Pooled: the same object lives many times, each activation
// starting with full health; "destroy" at the end of the death animation deactivates it.
class Enemie : public engine::Component {
  public:
    RR_COMPONENT(Enemie)
    engine::Event<double> TakenDamage;
    engine::Event<Enemie*> Died;  // once per life

    BattleManager* GetBattleManager() const { return _battleManager.Get(); }
    void SetBattleManager(BattleManager* m);
    double MaxHealth() const { return _maxHeath; }
    void SetMaxHealth(double h) { _maxHeath = h; }
    double CurrentHealth() const { return _currentHealth; }
    bool IsDeath() const { return _isDeath; }
    // Dead or pooled: towers and warriors do not aim at it.
    bool IsTargetable() const { return !_isDeath && gameObject().activeInHierarchy(); }
    CellEnemy* Cell() const { return _cell.Get(); }
    void SetCell(CellEnemy* cell);
    bool IsTriggerCastle() const { return _isTriggerCastle; }
    void SetIsTriggerCastle(bool value) { _isTriggerCastle = value; }
    AttackEnemie* GetAttackEnemie() const { return _attackCharacter.Get(); }
    MovementEnemie* GetMovementEnemie() const { return _movementEnemie.Get(); }
    HealthCanvas* GetHealthCanvas() const { return _healthCanvas.Get(); }

    virtual void TakeDamage(double damage);
    virtual void Death();
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    // Walks back to the post; at the post it faces the viewer.
    void MoveToCell();

    double _maxHeath = 100;
    double _currentHealth = 100;
    bool _isDeath = false;
    engine::Handle<MovementEnemie> _movementEnemie;
    engine::Handle<AttackEnemie> _attackCharacter;
    engine::Handle<HealthCanvas> _healthCanvas;
    engine::Handle<engine::GameObject> _model;
    engine::Handle<CellEnemy> _cell;
    engine::Handle<BattleManager> _battleManager;
    bool _isTriggerCastle = false;
    engine::TweenHandle _hitTweener;
};

}  // namespace game
