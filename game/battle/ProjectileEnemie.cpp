/*
 * Flies the enemies' shots at player units. RotationProjectile spins and closes in on its aim each
 * frame; on arrival it raises Damaged and calls TakeDamage, which hurts the unit if it still
 * exists and removes the shot.
 */
#include "battle/ProjectileEnemie.hpp"
#include "foundation/ContentRanges.hpp"

#include <cmath>

#include "battle/AttackEnemie.hpp"
#include "battle/Character.hpp"
#include "foundation/AudioManager.hpp"

namespace game {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kSpin = 1500.0f;
}  // namespace

void ProjectileEnemie::SetAttack(AttackEnemie* attack) {
    _attack = attack;
}
void ProjectileEnemie::SetTarget(Character* target) {
    _target = target;
}

void ProjectileEnemie::Serialize(engine::Archive& a) {
    a("speed", speed, ranges::kSpeed);
    a("_model", _model);
    a("_isStaticTarget", _isStaticTarget);
    a("_damage", _damage);
    a("finalPos", finalPos);
    a("isDestroy", isDestroy);
    // The live references and the current aim are written only, so loading does not restore them.
    if (!a.Loading()) {
        a("_target", _target);
        a("_startPoint", _startPoint);
        a("_finalTargetPos", _finalTargetPos);
    }
}

void ProjectileEnemie::TakeDamage() {
    if (auto* audio = AudioManager::Get()) audio->PlayRangeHit();
    if (Character* target = _target.Get()) target->TakeDamage(_damage);
    engine().Destroy(&gameObject());
}

void RotationProjectile::Start() {
    // Adds back the 1 that RangeAttackEnemie took off, which gives the unit's position at the
    // moment of the shot.
    finalPos.y += 1;
    _finalTargetPos = finalPos;
}

void RotationProjectile::Update() {
    if (isDestroy) return;
    engine::Vec3 aim = _finalTargetPos;  // a destroyed unit: on to the last aim point
    // The static flag comes first: such a shot keeps its fixed point even while the unit moves.
    if (_isStaticTarget)
        aim = finalPos;
    else if (Character* target = _target.Get())
        aim = target->transform().Position() + engine::Vec3{0, 0.2f, 0};
    const engine::GameObject& model = _model ? *_model : gameObject();
    const float quaternionZ = std::sin(model.transform.RotationZ() * kDegToRad / 2);
    transform().localRotationZ += quaternionZ + kSpin * engine().time.deltaTime;
    // Stored every frame, so that the next one still has an aim if the unit disappears in between.
    _finalTargetPos = aim;
    const engine::Vec3 p = transform().Position();
    // At speed 10 a 0.05 s frame covers half the remaining way, and one of 0.1 s or longer reaches
    // the aim at once.
    const float k = engine::Mathf::Clamp01(speed * engine().time.deltaTime);
    transform().SetPosition(p + (aim - p) * k);
    if (engine::Mathf::PlanarDistance(transform().Position(), aim) > 0.1f) return;
    isDestroy = true;
    Damaged.Raise();
    TakeDamage();
}

}  // namespace game
