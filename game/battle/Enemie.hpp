#pragma once

#include "battle/Fighter.hpp"

namespace game {

class CellEnemy;
class HealthCanvas;

// Base of the castle's fighters. Pooled: the same object lives many times, each activation
// starting with full health; "destroy" at the end of the death animation deactivates it.
class Enemie : public Fighter<EnemieSide> {
  public:
    RR_COMPONENT(Enemie)
    CellEnemy* Cell() const { return _cell.Get(); }
    void SetCell(CellEnemy* cell);
    bool IsTriggerCastle() const { return _isTriggerCastle; }
    void SetIsTriggerCastle(bool value) { _isTriggerCastle = value; }
    AttackEnemie* GetAttackEnemie() const { return _attackCharacter.Get(); }
    MovementEnemie* GetMovementEnemie() const { return _movement.Get(); }
    HealthCanvas* GetHealthCanvas() const { return _healthCanvas.Get(); }

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    // Walks back to the post; at the post it faces the viewer.
    void MoveToCell();

    engine::Handle<HealthCanvas> _healthCanvas;
    engine::Handle<CellEnemy> _cell;
    bool _isTriggerCastle = false;
};

}  // namespace game
