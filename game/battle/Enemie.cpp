#include "battle/Enemie.hpp"

#include "foundation/BattleManager.hpp"

namespace game {

void Enemie::SetBattleManager(BattleManager* m) {
    _battleManager = m;
}

void Enemie::Serialize(engine::Archive& a) {
    a("_maxHealth", _maxHealth);
    a("_currentHealth", _currentHealth);
    a("_isDeath", _isDeath);
    a("_battleManager", _battleManager);
}

void Enemie::TakeDamage(double damage) {
    if (_isDeath) return;
    _currentHealth -= damage;
    TakenDamage.Raise(_currentHealth);
    if (_currentHealth <= 0) Death();
}

void Enemie::Death() {
    if (_isDeath) return;
    _isDeath = true;
    Died.Raise(this);
}

// A fighter removed without dying (a scene change, a pool) must not stay registered.
void Enemie::OnDestroy() {
    if (auto* manager = _battleManager.Get()) manager->RemoveEnemy(this);
}

}  // namespace game
