#pragma once

#include "engine/Engine.hpp"

namespace game {

class AttackEnemie;
class Character;

// An enemy shot at a player unit. The unit may be destroyed in flight: the shot then lands on the
// last aim point and hits nobody. Base of RotationProjectile.
class ProjectileEnemie : public engine::Component {
  public:
    RR_COMPONENT(ProjectileEnemie)
    engine::Event<> Damaged;

    void SetAttack(AttackEnemie* attack);
    void SetDamage(double damage) { _damage = damage; }
    double GetDamage() const { return _damage; }
    void SetFinalPos(engine::Vec3 p) { finalPos = p; }
    void SetTarget(Character* target);
    Character* GetTarget() const { return _target.Get(); }
    void SetStartPoint(engine::GameObject* start) { _startPoint = start; }
    void SetIsStaticTarget(bool value) { _isStaticTarget = value; }
    bool IsDestroyed() const { return isDestroy; }

    virtual void TakeDamage();
    void Serialize(engine::Archive& a) override;

  protected:
    engine::Handle<AttackEnemie> _attack;
    double _damage = 0;
    engine::Vec3 finalPos{};
    engine::Handle<Character> _target;
    engine::Handle<engine::GameObject> _startPoint;
    float speed = 10;
    engine::Handle<engine::GameObject> _model;
    bool isDestroy = false;
    engine::Vec3 _finalTargetPos{};
    bool _isStaticTarget = false;
    float angle = 0;
};

// The ranged enemies' spinning shot.
class RotationProjectile : public ProjectileEnemie {
  public:
    RR_COMPONENT(RotationProjectile)

  protected:
    void Start() override;
    void Update() override;
};

}  // namespace game
