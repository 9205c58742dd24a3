#include "battle/Enemie.hpp"
#include "foundation/ContentRanges.hpp"

#include "battle/AttackEnemie.hpp"
#include "battle/CellEnemy.hpp"
#include "battle/HealthCanvas.hpp"
#include "battle/MovementEnemie.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/BattleManager.hpp"

namespace game {

void Enemie::SetBattleManager(BattleManager* m) {
    _battleManager = m;
}

void Enemie::SetCell(CellEnemy* cell) {
    _cell = cell;
}

void Enemie::Serialize(engine::Archive& a) {
    a("_maxHeath", _maxHeath, ranges::kHealth);
    a("_currentHealth", _currentHealth);
    a("_isDeath", _isDeath);
    a("_movementEnemie", _movementEnemie);
    a("_attackCharacter", _attackCharacter);
    a("_healthCanvas", _healthCanvas);
    a("_model", _model);
    a("_cell", _cell);
    a("_battleManager", _battleManager);
    a("_isTriggerCastle", _isTriggerCastle);
}

void Enemie::Awake() {
    if (!_movementEnemie) _movementEnemie = GetComponent<MovementEnemie>();
    if (!_attackCharacter) _attackCharacter = GetComponent<AttackEnemie>();
    if (!_healthCanvas) _healthCanvas = gameObject().GetComponentInChildren<HealthCanvas>(true);
}

// Every activation is a new life at the post's strength.
void Enemie::OnEnable() {
    _isDeath = false;
    _currentHealth = _maxHeath;
}

void Enemie::TakeDamage(double damage) {
    if (_isDeath) return;
    _hitTweener.Kill(true);
    engine::GameObject& model = _model ? *_model : gameObject();
    _hitTweener = engine::DOPunchScale(model, {0.1f, 0.1f, 0.1f}, 0.2f, 10, 1);
    _currentHealth -= damage;
    TakenDamage.Raise(_currentHealth);
    if (_currentHealth <= 0) Death();
}

void Enemie::Death() {
    if (_isDeath) return;
    _isDeath = true;
    if (auto* audio = AudioManager::Get()) audio->PlayDeath();
    Died.Raise(this);
    if (auto* m = _movementEnemie.Get()) {
        m->StopMove();
        m->SetIsMove(false);
    }
}

void Enemie::MoveToCell() {
    MovementEnemie* move = _movementEnemie.Get();
    CellEnemy* cell = _cell.Get();
    if (!move || !cell) return;
    engine::GameObject* marker = cell->GetCell();
    if (engine::Mathf::PlanarDistance(transform().Position(), marker->transform.Position()) >
        0.1f) {
        move->SetIsMove(true);
        move->Move(marker->transform);
        return;
    }
    _isTriggerCastle = false;
    move->StopMove();
    move->SetIsMove(false);
    move->SetFront(true);
}

// A fighter removed without dying (a scene change) must not stay registered.
void Enemie::OnDestroy() {
    if (auto* manager = _battleManager.Get()) manager->RemoveEnemy(this);
}

}  // namespace game
