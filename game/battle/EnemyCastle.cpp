#include "battle/EnemyCastle.hpp"

namespace game {

void EnemyCastle::Serialize(engine::Archive& a) {
    a("_maxHealth", _maxHealth);
    a("_health", _health);
    a("_isDeath", _isDeath);
}

void EnemyCastle::TakeDamage(double damage) {
    if (_isDeath) return;
    _health -= damage;
    TakenDamage.Raise(_health);
    if (_health <= 0) {
        _health = 0;
        _isDeath = true;
        StartCoroutine(DeathRoutine());
    }
}

engine::Routine EnemyCastle::DeathRoutine() {
    co_await engine::WaitForSeconds(2.0);
    Died.Raise();
}

}  // namespace game
