#include "battle/Character.hpp"

#include "battle/EnemyCastle.hpp"
#include "foundation/BattleManager.hpp"

namespace game {

void AttackCharacter::SetEnemyCastle(EnemyCastle* castle) {
    _enemyCastle = castle;
}
void Character::SetBattleManager(BattleManager* m) {
    _battleManager = m;
}

void AttackCharacter::Serialize(engine::Archive& a) {
    a("_attackCooldown", _attackCooldown);
    a("_damage", _damage);
    a("_distanceAttack", _distanceAttack);
    a("_reward", _reward);
    a("_isAttack", _isAttack);
    a("_enemyCastle", _enemyCastle);
}

void Character::Serialize(engine::Archive& a) {
    a("_maxHeath", _maxHeath);
    a("_currentHealth", _currentHealth);
    a("_isDeath", _isDeath);
    a("_attackCharacter", _attackCharacter);
    a("_battleManager", _battleManager);
}

void Character::Awake() {
    if (!_attackCharacter) _attackCharacter = GetComponent<AttackCharacter>();
}

void Character::TakeDamage(double damage) {
    if (_isDeath) return;
    _currentHealth -= damage;
    TakenDamage.Raise(_currentHealth);
    if (_currentHealth <= 0) Death();
}

void Character::Death() {
    if (_isDeath) return;
    _isDeath = true;
    Died.Raise(this);
}

// A fighter removed without dying (a scene change, a pool) must not stay registered.
void Character::OnDestroy() {
    if (auto* manager = _battleManager.Get()) manager->RemoveUnit(this);
}

}  // namespace game
