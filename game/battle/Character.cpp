#include "battle/Character.hpp"
#include "foundation/ContentRanges.hpp"

#include "battle/MovementCharacter.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/BattleManager.hpp"

namespace game {

void Character::SetBattleManager(BattleManager* m) {
    _battleManager = m;
}

void Character::Serialize(engine::Archive& a) {
    a("_maxHeath", _maxHeath, ranges::kHealth);
    a("_currentHealth", _currentHealth);
    a("_isDeath", _isDeath);
    a("_movementCharacter", _movementCharacter);
    a("_attackCharacter", _attackCharacter);
    a("_model", _model);
    a("_battleManager", _battleManager);
}

void Character::Awake() {
    if (!_attackCharacter) _attackCharacter = GetComponent<AttackCharacter>();
    if (!_movementCharacter) _movementCharacter = GetComponent<MovementCharacter>();
}

// The barrack sets the maximum right after creating the unit, before this runs.
void Character::Start() {
    _currentHealth = _maxHeath;
}

void Character::TakeDamage(double damage) {
    if (_isDeath) return;
    _hitTweener.Kill(true);
    engine::GameObject& model = _model ? *_model : gameObject();
    _hitTweener = engine::DOPunchScale(model, {0.1f, 0.1f, 0.1f}, 0.2f, 10, 1);
    _currentHealth -= damage;
    TakenDamage.Raise(_currentHealth);
    if (_currentHealth <= 0) Death();
}

void Character::Death() {
    if (_isDeath) return;
    if (auto* audio = AudioManager::Get()) audio->PlayDeath();
    _isDeath = true;
    Died.Raise(this);
    StopAfterDeath();
}

void Character::StopAfterDeath() {
    if (auto* m = _movementCharacter.Get()) {
        m->StopMove();
        m->SetIsMove(false);
    }
}

// A fighter removed without dying (a scene change, a pool) must not stay registered.
void Character::OnDestroy() {
    if (auto* manager = _battleManager.Get()) manager->RemoveUnit(this);
}

}  // namespace game
