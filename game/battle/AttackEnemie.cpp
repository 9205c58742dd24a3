/*
 * Resolves an enemy's melee blow against its current Character target. Start subscribes to the
 * death of the Enemie, which clears the attack flag so that a pooled enemy does not begin its next
 * life attacking.
 */
#include "battle/AttackEnemie.hpp"
#include "foundation/ContentRanges.hpp"

#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemieAnimator.hpp"
#include "foundation/AudioManager.hpp"

namespace game {

void AttackEnemie::Serialize(engine::Archive& a) {
    a("_baseEnemie", _base);
    a("_attackCooldown", _attackCooldown, ranges::kDelay);
    a("_damage", _damage, ranges::kDamage);
    a("_animator", _animator);
    a("_distanceAttack", _distanceAttack, ranges::kReach);
    a("_isAttack", _isAttack);
    if (!a.Loading()) a("_target", _target);
}

// Once per object: a pooled enemy lives many times with this one subscription.
void AttackEnemie::Start() {
    // A reference set by the loaded data wins; otherwise the Enemie on the same object is used.
    if (!_base) _base = GetComponent<Enemie>();
    if (auto* e = _base.Get()) _died = e->Died.Subscribe([this](Enemie* d) { ResetAttack(d); });
}

void AttackEnemie::ResetAttack(Enemie*) {
    _isAttack = false;
}

void AttackEnemie::AttackEffect() {
    if (Character* target = _target.Get()) {
        if ((target->transform().Position() - transform().Position()).Length() <= 0.5f) {
            if (auto* audio = AudioManager::Get()) audio->PlayMeleeAttack();
            target->TakeDamage(_damage);
        }
    }
    // Reached on a miss or without a target as well, so both start the cooldown, although the
    // sound plays only when the blow lands.
    StartCooldown();
}

}  // namespace game
