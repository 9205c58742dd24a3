#pragma once

#include "battle/FighterSide.hpp"
#include "engine/Engine.hpp"
#include "foundation/ContentRanges.hpp"

namespace game {

class EnemyCastle;

// A shot flying from its shooter to a target on the other side. Every reference is weak: the
// shooter, the target and the castle may all be gone by the time it lands. The members (Axe,
// Arrow, RotationProjectile) choose the aim, the turning and the arrival distance; the whole
// family is defined in Projectile.cpp.
template <class Side>
class ProjectileBase : public engine::Component {
  public:
    // Once, at the hit, before the damage is dealt.
    engine::Event<> Damaged;

    void SetAttack(typename Side::Attack* attack);
    typename Side::Attack* GetAttack() const { return _attack.Get(); }
    void SetDamage(typename Side::Damage damage) { _damage = damage; }
    typename Side::Damage GetDamage() const { return _damage; }
    void SetFinalPos(engine::Vec3 p) { finalPos = p; }
    engine::Vec3 GetFinalPos() const { return finalPos; }
    void SetTarget(typename Side::Foe* target);
    typename Side::Foe* GetTarget() const { return _target.Get(); }
    void SetStartPoint(engine::GameObject* start) { _startPoint = start; }
    void SetIsStaticTarget(bool value) { _isStaticTarget = value; }
    bool IsDestroyed() const { return isDestroy; }

    // Deals the damage to the target, if it still exists, and removes the projectile.
    virtual void TakeDamage();
    void Serialize(engine::Archive& a) override;

  protected:
    // At the start: `finalPos` came lowered by 1, so the fixed aim point is where the target
    // stood at the shot.
    void TakeAim();
    // The fixed aim point; else the target's position raised by 0.2, or `fallback`'s without a
    // target; else the last aim point.
    engine::Vec3 AimPoint(const engine::Component* fallback) const;
    void Spin();
    // Moves towards the aim point; true on arrival, after the hit.
    bool Approach(engine::Vec3 aim, float arrival);
    // The hit sound, the damage to the target or, without one, to `castle`, and the removal.
    void Land(EnemyCastle* castle);
    // The fields under their code names; `saved` writes the member's own after the target.
    template <class Extra>
    void SerializeFlight(engine::Archive& a, Extra&& saved);

    engine::Handle<typename Side::Attack> _attack;
    typename Side::Damage _damage = 0;
    engine::Vec3 finalPos{};
    engine::Handle<typename Side::Foe> _target;
    engine::Handle<engine::GameObject> _startPoint;
    float speed = 10;
    engine::Handle<engine::GameObject> _model;
    bool isDestroy = false;
    engine::Vec3 _finalTargetPos{};
    bool _isStaticTarget = false;
    float angle = 0;
};

template <class Side>
template <class Extra>
void ProjectileBase<Side>::SerializeFlight(engine::Archive& a, Extra&& saved) {
    a("speed", speed, ranges::kSpeed);
    a("_model", _model);
    a("_isStaticTarget", _isStaticTarget);
    a("_damage", _damage);
    a("finalPos", finalPos);
    a("isDestroy", isDestroy);
    if (!a.Loading()) {
        a("_target", _target);
        saved();
        a("_startPoint", _startPoint);
        a("_finalTargetPos", _finalTargetPos);
    }
}

}  // namespace game
