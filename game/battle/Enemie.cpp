/*
 * Ties a castle's fighter to its guard post and gives it a fresh start on each activation.
 * OnEnable copies the maximum into the current health, so the maximum must be set before the enemy
 * is activated. MoveToCell leads it home, one decision per call: walk while far from the marker,
 * halt and turn once there.
 */
#include "battle/Enemie.hpp"

#include "battle/AttackEnemie.hpp"
#include "battle/BattleManager.hpp"
#include "battle/CellEnemy.hpp"
#include "battle/HealthCanvas.hpp"
#include "battle/MovementEnemie.hpp"

namespace game {

void Enemie::SetCell(CellEnemy* cell) {
    _cell = cell;
}

void Enemie::Serialize(engine::Archive& a) {
    SerializeLife(a);
    a("_healthCanvas", _healthCanvas);
    a("_model", _model);
    a("_cell", _cell);
    a("_battleManager", _battleManager);
    a("_isTriggerCastle", _isTriggerCastle);
}

void Enemie::Awake() {
    Fighter::Awake();
    if (!_healthCanvas) _healthCanvas = gameObject().GetComponentInChildren<HealthCanvas>(true);
}

// Every activation is a new life at the post's strength.
void Enemie::OnEnable() {
    _isDeath = false;
    _currentHealth = _maxHeath;
}

void Enemie::MoveToCell() {
    MovementEnemie* move = _movement.Get();
    CellEnemy* cell = _cell.Get();
    if (!move || !cell) return;
    engine::GameObject* marker = cell->GetCell();
    if (engine::Mathf::PlanarDistance(transform().Position(), marker->transform.Position()) >
        0.1f) {
        move->WalkTo(marker->transform);
        return;
    }
    // Cleared on arrival only; an enemy still walking back keeps the flag.
    _isTriggerCastle = false;
    move->Halt();
    move->SetFront(true);
}

}  // namespace game
