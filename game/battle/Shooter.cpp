/*
 * Builds projectiles for both sides' ranged attacks in two steps: Launch creates the object and
 * finds its shot part, then Load fills that shot in. Load takes a reference, so a null from Launch
 * must be checked first.
 */
#include "battle/Shooter.hpp"

#include "battle/Projectile.hpp"
#include "battle/ProjectileEnemie.hpp"
#include "engine/Prefab.hpp"

namespace game {

template <class Side>
void Shooter<Side>::Serialize(engine::Archive& a) {
    Side::Attack::Serialize(a);
    a.Template("_projectile", _projectile);
    a("_spawnPoint", _spawnPoint);
}

template <class Side>
typename Side::Shot* Shooter<Side>::Launch() {
    const engine::Vec3 start =
        _spawnPoint ? _spawnPoint->transform.Position() : this->transform().Position();
    engine::GameObject* go = nullptr;
    try {
        go = &engine::Prefab::Instantiate(this->engine(), _projectile, nullptr, start);
    } catch (const engine::ContentError& e) {
        engine::Debug::LogError(e.what());
        return nullptr;
    }
    go->transform.localRotationZ = 0;
    auto* shot = go->GetComponent<Shot>();
    if (!shot) {
        engine::Debug::LogError("\"" + _projectile + "\" has no " + Side::kShotName);
        // An object without the shot part would stay in the scene with nobody steering it, so it
        // goes; the null shot is then returned.
        this->engine().Destroy(go);
    }
    return shot;
}

template <class Side>
void Shooter<Side>::Load(Shot& shot, engine::Vec3 aim, typename Side::Damage damage) {
    shot.SetFinalPos({aim.x, aim.y - 1, aim.z});
    shot.SetAttack(this);
    shot.SetDamage(damage);
    shot.SetStartPoint(_spawnPoint ? _spawnPoint.Get() : &this->gameObject());
}

// The template bodies live in this source file, so a further side needs its own line here to link.
template class Shooter<UnitSide>;
template class Shooter<EnemieSide>;

}  // namespace game
