/*
 * Resolves one melee blow of a player unit and the gold it earns. AttackEffect works out coins and
 * damage first, then tries the current target, or the castle when there is no target, and applies
 * both only within reach. Critical chance, critical damage and the reward bonus come from
 * AbilitieManager and count as zero when there is none.
 */
#include "battle/AttackCharacter.hpp"
#include "foundation/ContentRanges.hpp"

#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "battle/UnitAnimator.hpp"
#include "engine/Engine.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Currency.hpp"

namespace game {

namespace {
constexpr float kMeleeReach = 0.5f;
constexpr float kCastleReach = 1.0f;
}  // namespace

void AttackCharacter::SetEnemyCastle(EnemyCastle* castle) {
    _enemyCastle = castle;
}

void AttackCharacter::Serialize(engine::Archive& a) {
    a("_attackCooldown", _attackCooldown, ranges::kDelay);
    a("_damage", _damage, ranges::kDamage);
    a("_distanceAttack", _distanceAttack, ranges::kReach);
    a("_reward", _reward, ranges::kReward);
    a("_isAttack", _isAttack);
    a("_baseCharacter", _base);
    a("_animator", _animator);
    a("_enemyCastle", _enemyCastle);
    // Written out but not read back, so a loaded unit starts without a target from its data.
    if (!a.Loading()) a("_target", _target);
}

// Compares a draw between 0 and 1 with the chance turned from percent into a fraction: at 25
// percent, draws up to 0.25 are critical. The draw happens even without an AbilitieManager, so its
// absence does not shift the random sequence.
bool AttackCharacter::CheckCritDamage() {
    const float r = engine().random.Range(0.0f, 1.0f);
    const AbilitieManager* bonus = AbilitieManager::Get();
    const float chance = bonus ? bonus->GetCritChancePrecent() : 0;
    return r <= chance / 100;
}

float AttackCharacter::RollDamage(bool& critical) {
    critical = CheckCritDamage();
    float damage = _damage;
    if (critical) {
        const AbilitieManager* bonus = AbilitieManager::Get();
        damage += AbilitieManager::GetPrecent(damage, bonus ? bonus->GetCritDamagePrecent() : 0);
    }
    return damage;
}

void AttackCharacter::PayGold(int coins) {
    if (auto* gold = GoldCurrency::Instance()) gold->Add(coins, false);
}

void AttackCharacter::AttackEffect() {
    if (auto* audio = AudioManager::Get()) audio->PlayMeleeAttack();
    const AbilitieManager* bonus = AbilitieManager::Get();
    const float global = bonus ? bonus->GetGlobalRewardPrecent() : 0;
    // The bonus is a percentage of the base reward and the cast drops the fraction: a reward of 5
    // with a bonus of 50 gives 7.5, paid as 7.
    const int coins = int(float(_reward) + float(_reward) * global / 100);
    bool critical = false;
    // Rolled before the reach check, so a blow that misses still uses up a random draw.
    const float damage = RollDamage(critical);
    const engine::Vec3 self = transform().Position();
    // The target may have died since this frame's search; it is still "some enemy" until the
    // registry forgets it, so the castle waits.
    if (Enemie* target = _target.Get()) {
        if ((target->transform().Position() - self).Length() <= kMeleeReach) {
            target->TakeDamage(damage);
            PayGold(coins);
            // The handle is read again because the damage may have ended the enemy's life. The
            // gold is already paid by then, but the event must not carry a null object.
            if (_target) CointAdded.Raise(coins, &_target->gameObject(), critical);
        }
    } else if (EnemyCastle* castle = _enemyCastle.Get()) {
        if ((castle->transform().Position() - self).Length() <= kCastleReach) {
            castle->TakeDamage(damage);
            PayGold(coins);
            CointAdded.Raise(coins, &castle->gameObject(), critical);
        }
    }
    // Runs after a miss too, so swinging out of reach also costs a cooldown.
    StartCooldown();
}

}  // namespace game
