/*
 * Carries a hit from TakeDamage to Death and takes a fighter out of the battle registry when its
 * object is destroyed. The template bodies live here, not in the header, so the instantiations at
 * the end must name each side in use.
 */
#include "battle/Fighter.hpp"

#include "battle/AttackEnemie.hpp"
#include "battle/BattleManager.hpp"
#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/MovementCharacter.hpp"
#include "battle/MovementEnemie.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/ContentRanges.hpp"

namespace game {

namespace {
// Overloads on the side's own type let the shared OnDestroy call the right removal without a
// branch.
void Unregister(BattleManager& manager, Character* unit) {
    manager.RemoveUnit(unit);
}
void Unregister(BattleManager& manager, Enemie* enemie) {
    manager.RemoveEnemy(enemie);
}
}  // namespace

template <class Side>
void Fighter<Side>::SerializeLife(engine::Archive& a) {
    a("_maxHeath", _maxHeath, ranges::kHealth);
    a("_currentHealth", _currentHealth);
    a("_isDeath", _isDeath);
    a(Side::kMovementField, _movement);
    a("_attackCharacter", _attackCharacter);
}

template <class Side>
void Fighter<Side>::Awake() {
    // A part set in the content wins; only an empty handle is looked up on the object.
    if (!_movement) _movement = GetComponent<typename Side::Movement>();
    if (!_attackCharacter) _attackCharacter = GetComponent<typename Side::Attack>();
}

template <class Side>
void Fighter<Side>::TakeDamage(double damage) {
    if (_isDeath) return;
    _hitTweener.Kill(true);
    engine::GameObject& model = _model ? *_model : gameObject();
    _hitTweener = engine::TweenPunchScale(model, {0.1f, 0.1f, 0.1f}, 0.2f, 10, 1);
    _currentHealth -= damage;
    TakenDamage.Raise(_currentHealth);
    if (_currentHealth <= 0) Death();
}

template <class Side>
void Fighter<Side>::Death() {
    if (_isDeath) return;
    // Set before Died is raised, so a listener that strikes this fighter again can't cause a
    // second death.
    _isDeath = true;
    if (auto* audio = AudioManager::Get()) audio->PlayDeath();
    // The cast holds only if Side::Self is the class that derives from this base.
    Died.Raise(static_cast<typename Side::Self*>(this));
    if (auto* m = _movement.Get()) m->Halt();
}

template <class Side>
void Fighter<Side>::OnDestroy() {
    if (auto* manager = _battleManager.Get())
        Unregister(*manager, static_cast<typename Side::Self*>(this));
}

template class Fighter<UnitSide>;
template class Fighter<EnemieSide>;

}  // namespace game
