/*
 * Turns each blow of a ranged player unit into a projectile and pays the reward when that
 * projectile hits. AttackEffect checks the range and calls CreateProjectile, which makes the
 * object from its template, rolls the damage and hands over the aim and the target. The way back
 * is the projectile's Damaged event, whose handler calls AddReward or AddRewardFromCastle on the
 * shooter.
 */
#include "battle/RangeAttack.hpp"

#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "battle/Projectile.hpp"
#include "engine/Prefab.hpp"
#include "foundation/Currency.hpp"

namespace game {

void RangeAttack::Serialize(engine::Archive& a) {
    AttackCharacter::Serialize(a);
    a.Template("_projectile", _projectile);
    a("_spawnPoint", _spawnPoint);
    a("_isCrit", _isCrit);
    if (!a.Loading()) a("_oldTarget", _oldTarget);
}

void RangeAttack::AttackEffect() {
    const engine::Vec3 self = transform().Position();
    if (Enemie* target = _target.Get()) {
        // Measured at the moment of the blow: a target out of reach gets no projectile, yet the
        // cooldown still starts.
        if ((target->transform().Position() - self).Length() <= _distanceAttack)
            CreateProjectile(true);
    } else if (EnemyCastle* castle = _enemyCastle.Get()) {
        // The castle gets half a unit of extra reach, so a range of 3 hits it from up to 3.5 away.
        if ((castle->transform().Position() - self).Length() <= _distanceAttack + 0.5f)
            CreateProjectile(false);
    }
    StartCooldown();
}

Projectile* RangeAttack::CreateProjectile(bool withTarget) {
    if (_projectile.empty()) return nullptr;
    Enemie* target = _target.Get();
    EnemyCastle* castle = _enemyCastle.Get();
    // The chosen side must still exist, as its position is read below. Checking before the object
    // is made leaves nothing to remove.
    if (withTarget ? !target : !castle) return nullptr;
    const engine::Vec3 start =
        _spawnPoint ? _spawnPoint->transform.Position() : transform().Position();
    engine::GameObject* go = nullptr;
    // A content error costs this one shot: it is logged and the caller gets null.
    try {
        go = &engine::Prefab::Instantiate(engine(), _projectile, nullptr, start);
    } catch (const engine::ContentError& e) {
        engine::Debug::LogError(e.what());
        return nullptr;
    }
    go->transform.localRotationZ = 0;
    auto* projectile = go->GetComponent<Projectile>();
    if (!projectile) {
        engine::Debug::LogError("\"" + _projectile + "\" has no Projectile");
        engine().Destroy(go);
        return nullptr;
    }
    bool critical = false;
    const float damage = RollDamage(critical);
    // Kept for the CointAdded events, which are raised only at the landing.
    _isCrit = critical;
    const engine::Vec3 aim =
        withTarget ? target->transform().Position() : castle->transform().Position();
    if (withTarget) {
        // AddReward names this enemy at the landing, when _target may already hold another one.
        _oldTarget = target;
        projectile->SetTarget(target);
    } else {
        projectile->SetEnemyCastle(castle);
    }
    // The shooter may be gone when this lands: the gold is paid all the same, only the coin
    // number (raised through the shooter) is skipped.
    engine::Handle<RangeAttack> self(this);
    // Copied into the handler, since the field cannot be read once the shooter is gone.
    const int reward = _reward;
    projectile->Damaged.Connect(*projectile, [self, reward, withTarget] {
        if (RangeAttack* shooter = self.Get()) {
            if (withTarget)
                shooter->AddReward();
            else
                shooter->AddRewardFromCastle();
        } else if (auto* gold = GoldCurrency::Instance()) {
            gold->Add(reward, false);
        }
    });
    // Lowered by 1 because Start in Axe and Arrow raises it again: an aim at y 5 is passed as 4.
    projectile->SetFinalPos({aim.x, aim.y - 1, aim.z});
    projectile->SetAttack(this);
    projectile->SetDamage(damage);
    projectile->SetStartPoint(_spawnPoint ? _spawnPoint.Get() : &gameObject());
    return projectile;
}

void RangeAttack::AddReward() {
    PayGold(_reward);
    // The gold is already paid; the event needs the enemy's object, so it is skipped when the
    // enemy no longer exists.
    if (Enemie* old = _oldTarget.Get()) CointAdded.Raise(_reward, &old->gameObject(), _isCrit);
}

void RangeAttack::AddRewardFromCastle() {
    PayGold(_reward);
    if (EnemyCastle* castle = _enemyCastle.Get())
        CointAdded.Raise(_reward, &castle->gameObject(), _isCrit);
}

}  // namespace game
