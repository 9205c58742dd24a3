#include "battle/Projectile.hpp"

#include <cmath>

#include "battle/AttackCharacter.hpp"
#include "battle/AttackEnemie.hpp"
#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "battle/ProjectileEnemie.hpp"
#include "engine/Engine.hpp"
#include "foundation/AudioManager.hpp"

namespace game {

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kSpin = 1500.0f;  // degrees per second
constexpr float kSpinArrival = 0.1f;
constexpr float kArrowArrival = 0.15f;
}  // namespace

template <class Side>
void ProjectileBase<Side>::SetAttack(typename Side::Attack* attack) {
    _attack = attack;
}

template <class Side>
void ProjectileBase<Side>::SetTarget(typename Side::Foe* target) {
    _target = target;
}

template <class Side>
void ProjectileBase<Side>::Serialize(engine::Archive& a) {
    SerializeFlight(a, [] {});
}

template <class Side>
void ProjectileBase<Side>::TakeAim() {
    finalPos.y += 1;
    _finalTargetPos = finalPos;
}

template <class Side>
engine::Vec3 ProjectileBase<Side>::AimPoint(const engine::Component* fallback) const {
    if (_isStaticTarget) return finalPos;
    if (const typename Side::Foe* target = _target.Get())
        return target->transform().Position() + engine::Vec3{0, 0.2f, 0};
    if (fallback) return fallback->transform().Position() + engine::Vec3{0, 0.2f, 0};
    return _finalTargetPos;  // a vanished target: the last aim point
}

template <class Side>
void ProjectileBase<Side>::Spin() {
    const engine::GameObject& model = _model ? *_model : gameObject();
    const float quaternionZ = std::sin(model.transform.RotationZ() * kDegToRad / 2);
    transform().localRotationZ += quaternionZ + kSpin * engine().time.deltaTime;
}

template <class Side>
bool ProjectileBase<Side>::Approach(engine::Vec3 aim, float arrival) {
    _finalTargetPos = aim;
    const engine::Vec3 p = transform().Position();
    const float k = engine::Mathf::Clamp01(speed * engine().time.deltaTime);
    transform().SetPosition(p + (aim - p) * k);
    if (engine::Mathf::PlanarDistance(transform().Position(), aim) > arrival) return false;
    isDestroy = true;
    Damaged.Raise();
    TakeDamage();
    return true;
}

template <class Side>
void ProjectileBase<Side>::Land(EnemyCastle* castle) {
    if (auto* audio = AudioManager::Get()) audio->PlayRangeHit();
    if (typename Side::Foe* target = _target.Get())
        target->TakeDamage(_damage);
    else if (castle)
        castle->TakeDamage(_damage);
    engine().Destroy(&gameObject());
}

template <class Side>
void ProjectileBase<Side>::TakeDamage() {
    Land(nullptr);
}

template class ProjectileBase<UnitSide>;
template class ProjectileBase<EnemieSide>;

void Projectile::SetEnemyCastle(EnemyCastle* castle) {
    _enemyCastle = castle;
}

void Projectile::Serialize(engine::Archive& a) {
    SerializeFlight(a, [&] { a("_enemyCastle", _enemyCastle); });
}

void Projectile::TakeDamage() {
    Land(_enemyCastle.Get());
}

void Axe::Start() {
    TakeAim();
}

void Axe::Update() {
    if (isDestroy) return;
    const engine::Vec3 aim = AimPoint(_enemyCastle.Get());
    Spin();
    Approach(aim, kSpinArrival);
}

void Arrow::Start() {
    TakeAim();
}

void Arrow::Update() {
    if (isDestroy) return;
    const engine::Vec3 aim = AimPoint(nullptr);
    const engine::Vec3 p = transform().Position();
    angle = std::atan2(aim.y - p.y, aim.x - p.x) * kRadToDeg;
    (_model ? _model->transform : transform()).localRotationZ = angle;
    Approach(aim, kArrowArrival);
}

void Arrow::TakeDamage() {
    Land(nullptr);
}

void RotationProjectile::Start() {
    TakeAim();
}

void RotationProjectile::Update() {
    if (isDestroy) return;
    const engine::Vec3 aim = AimPoint(nullptr);
    Spin();
    Approach(aim, kSpinArrival);
}

}  // namespace game
