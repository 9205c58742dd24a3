#include "battle/RangeAttackEnemie.hpp"

#include "battle/Character.hpp"
#include "battle/ProjectileEnemie.hpp"
#include "foundation/AudioManager.hpp"

namespace game {

void RangeAttackEnemie::AttackEffect() {
    Character* target = _target.Get();
    if (target && !_projectile.empty() &&
        (target->transform().Position() - transform().Position()).Length() <= _distanceAttack) {
        if (auto* audio = AudioManager::Get()) audio->PlayRangeAttack();
        if (ProjectileEnemie* shot = Launch()) {
            Load(*shot, target->transform().Position(), _damage);
            shot->SetTarget(target);
        }
    }
    StartCooldown();
}

}  // namespace game
