/*
 * Flies the player side's shots. Each frame Axe and Arrow choose an aim point and hand it to
 * Approach, which moves the shot and, on arrival, raises Damaged and calls the virtual TakeDamage.
 * Targets are weak handles, so a shot with nothing left to follow flies on to the last aim point,
 * kept in _finalTargetPos.
 */
#include "battle/Projectile.hpp"
#include "foundation/ContentRanges.hpp"

#include <cmath>

#include "battle/AttackCharacter.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemyCastle.hpp"
#include "foundation/AudioManager.hpp"

namespace game {

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kSpin = 1500.0f;  // degrees per second
}  // namespace

void Projectile::SetAttack(AttackCharacter* attack) {
    _attack = attack;
}
void Projectile::SetTarget(Enemie* target) {
    _target = target;
}
void Projectile::SetEnemyCastle(EnemyCastle* castle) {
    _enemyCastle = castle;
}

void Projectile::Serialize(engine::Archive& a) {
    a("speed", speed, ranges::kSpeed);
    a("_model", _model);
    a("_isStaticTarget", _isStaticTarget);
    a("_damage", _damage);
    a("finalPos", finalPos);
    a("isDestroy", isDestroy);
    // The live references and the current aim are written but not read back on loading.
    if (!a.Loading()) {
        a("_target", _target);
        a("_enemyCastle", _enemyCastle);
        a("_startPoint", _startPoint);
        a("_finalTargetPos", _finalTargetPos);
    }
}

bool Projectile::Approach(engine::Vec3 aim, float arrival) {
    _finalTargetPos = aim;
    const engine::Vec3 p = transform().Position();
    // The step is a share of the remaining way, so the shot slows as it gets closer: at speed 10
    // and a 0.02 s frame it covers a fifth. The clamp stops a long frame from overshooting.
    const float k = engine::Mathf::Clamp01(speed * engine().time.deltaTime);
    transform().SetPosition(p + (aim - p) * k);
    // Steps that cover only a share may never meet the aim exactly, so coming within `arrival`
    // counts as the hit.
    if (engine::Mathf::PlanarDistance(transform().Position(), aim) > arrival) return false;
    // Set first, so that Update ignores the shot from here on; the listeners then run before
    // TakeDamage asks for the object's removal.
    isDestroy = true;
    Damaged.Raise();
    TakeDamage();
    return true;
}

void Projectile::Spin() {
    const engine::GameObject& model = _model ? *_model : gameObject();
    // The sine of half the model's angle adds at most 1 degree per frame to the timed turn, which
    // is 30 degrees for 0.02 s.
    const float quaternionZ = std::sin(model.transform.RotationZ() * kDegToRad / 2);
    transform().localRotationZ += quaternionZ + kSpin * engine().time.deltaTime;
}

void Projectile::TakeDamage() {
    if (auto* audio = AudioManager::Get()) audio->PlayRangeHit();
    if (Enemie* target = _target.Get())
        target->TakeDamage(_damage);
    else if (EnemyCastle* castle = _enemyCastle.Get())
        castle->TakeDamage(_damage);
    engine().Destroy(&gameObject());
}

void Axe::Start() {
    // RangeAttack passes the point lowered by 1, and this undoes it: a target at y 3 arrives as 2
    // and becomes 3 again.
    finalPos.y += 1;
    _finalTargetPos = finalPos;
}

void Axe::Update() {
    if (isDestroy) return;
    // Stays the aim when neither the target nor the castle exists any more.
    engine::Vec3 aim = _finalTargetPos;
    if (_isStaticTarget)
        aim = finalPos;
    else if (Enemie* target = _target.Get())
        aim = target->transform().Position() + engine::Vec3{0, 0.2f, 0};
    else if (EnemyCastle* castle = _enemyCastle.Get())
        aim = castle->transform().Position() + engine::Vec3{0, 0.2f, 0};
    Spin();
    Approach(aim, 0.1f);
}

void Arrow::Start() {
    finalPos.y += 1;
    _finalTargetPos = finalPos;
}

void Arrow::Update() {
    if (isDestroy) return;
    engine::Vec3 aim = _finalTargetPos;  // a vanished target: the last aim point
    if (_isStaticTarget)
        aim = finalPos;
    else if (Enemie* target = _target.Get())
        aim = target->transform().Position() + engine::Vec3{0, 0.2f, 0};
    const engine::Vec3 p = transform().Position();
    // Degrees from the positive x axis: an aim straight above gives 90. It is taken before the
    // move, from the current position.
    angle = std::atan2(aim.y - p.y, aim.x - p.x) * kRadToDeg;
    (_model ? _model->transform : transform()).localRotationZ = angle;
    Approach(aim, 0.15f);
}

// Replaces the base version so that a vanished target means no damage, even if a castle is set.
void Arrow::TakeDamage() {
    if (auto* audio = AudioManager::Get()) audio->PlayRangeHit();
    if (Enemie* target = _target.Get()) target->TakeDamage(_damage);
    engine().Destroy(&gameObject());
}

}  // namespace game
