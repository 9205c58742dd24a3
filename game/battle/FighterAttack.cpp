/*
 * Runs the attack cycle: FindTarget asks the battle manager for the nearest foe, Attack sets
 * `_isAttack` and starts the swing, and StartCooldown clears the flag after a wait.
 */
#include "battle/FighterAttack.hpp"

#include "battle/BattleManager.hpp"
#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemieAnimator.hpp"
#include "battle/UnitAnimator.hpp"

namespace game {

namespace {
// The unused pointer only carries the foe's type, which lets the template pick the right search at
// compile time.
Enemie* Nearest(const BattleManager& manager, engine::Vec3 from, const Enemie*) {
    return manager.NearestEnemy(from);
}
Character* Nearest(const BattleManager& manager, engine::Vec3 from, const Character*) {
    return manager.NearestUnit(from);
}
}  // namespace

template <class Side>
void FighterAttack<Side>::Awake() {
    if (!_base) _base = GetComponent<typename Side::Self>();
    if (!_animator)
        _animator = gameObject().template GetComponentInChildren<typename Side::Animator>(true);
}

template <class Side>
typename Side::Foe* FighterAttack<Side>::FindTarget() {
    if (!_base) _base = GetComponent<typename Side::Self>();
    typename Side::Self* self = _base.Get();
    BattleManager* bm = self ? self->GetBattleManager() : nullptr;
    // Without a manager the target is cleared, so an earlier foe does not linger.
    _target =
        bm ? Nearest(*bm, transform().Position(), static_cast<const typename Side::Foe*>(nullptr))
           : nullptr;
    return _target.Get();
}

template <class Side>
void FighterAttack<Side>::Attack() {
    // Set before the swing, because AttackEffect may run inside this very call.
    _isAttack = true;
    // Without a state machine there is no "shot" to wait for: the blow lands now.
    if (!_animator || !_animator->PlayAttack()) AttackEffect();
}

template <class Side>
void FighterAttack<Side>::StartCooldown() {
    StartCoroutine(Cooldown());
}

template <class Side>
engine::Routine FighterAttack<Side>::Cooldown() {
    // The wait counts from StartCooldown, not from Attack: with a cooldown of 1 the flag drops a
    // second after that call.
    co_await engine::WaitForSeconds(_attackCooldown);
    _isAttack = false;
}

template class FighterAttack<UnitSide>;
template class FighterAttack<EnemieSide>;

}  // namespace game
