/*
 * Fires a ranged enemy's blow. If the target unit exists and is within range, a projectile is made
 * from the template and given its damage, aim and target; from then on it flies and deals the
 * damage without this component.
 */
#include "battle/RangeAttackEnemie.hpp"

#include "battle/Character.hpp"
#include "battle/ProjectileEnemie.hpp"
#include "engine/Prefab.hpp"
#include "foundation/AudioManager.hpp"

namespace game {

void RangeAttackEnemie::Serialize(engine::Archive& a) {
    AttackEnemie::Serialize(a);
    a.Template("_projectile", _projectile);
    a("_spawnPoint", _spawnPoint);
}

void RangeAttackEnemie::AttackEffect() {
    Character* target = _target.Get();
    if (target && !_projectile.empty() &&
        (target->transform().Position() - transform().Position()).Length() <= _distanceAttack) {
        if (auto* audio = AudioManager::Get()) audio->PlayRangeAttack();
        const engine::Vec3 start =
            _spawnPoint ? _spawnPoint->transform.Position() : transform().Position();
        try {
            auto& go = engine::Prefab::Instantiate(engine(), _projectile, nullptr, start);
            go.transform.localRotationZ = 0;
            if (auto* p = go.GetComponent<ProjectileEnemie>()) {
                const engine::Vec3 aim = target->transform().Position();
                p->SetAttack(this);
                p->SetDamage(_damage);
                // Lowered by 1 to match Start in RotationProjectile, which adds it back.
                p->SetFinalPos({aim.x, aim.y - 1, aim.z});
                p->SetTarget(target);
                p->SetStartPoint(_spawnPoint ? _spawnPoint.Get() : &gameObject());
            } else {
                engine::Debug::LogError("\"" + _projectile + "\" has no ProjectileEnemie");
                // The object has already been made by now, so one without the needed component has
                // to be removed again.
                engine().Destroy(&go);
            }
        } catch (const engine::ContentError& e) {
            engine::Debug::LogError(e.what());
        }
    }
    // Reached with or without a shot, so a blow that made no projectile starts the cooldown too.
    StartCooldown();
}

}  // namespace game
