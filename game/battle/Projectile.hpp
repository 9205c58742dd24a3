#pragma once

#include "engine/Engine.hpp"

namespace game {

class AttackCharacter;
class EnemyCastle;
class Enemie;

// A player-side shot flying to an enemy or to the castle. Every reference is weak: the shooter,
// the target and the castle may all be gone by the time it lands. Base of Axe and Arrow.
class Projectile : public engine::Component {
  public:
    RR_COMPONENT(Projectile)
    // Once, at the hit, before the damage is dealt.
    engine::Event<> Damaged;

    void SetAttack(AttackCharacter* attack);
    AttackCharacter* GetAttack() const { return _attack.Get(); }
    void SetDamage(float damage) { _damage = damage; }
    float GetDamage() const { return _damage; }
    void SetFinalPos(engine::Vec3 p) { finalPos = p; }
    engine::Vec3 GetFinalPos() const { return finalPos; }
    void SetTarget(Enemie* target);
    Enemie* GetTarget() const { return _target.Get(); }
    void SetEnemyCastle(EnemyCastle* castle);
    void SetStartPoint(engine::GameObject* start) { _startPoint = start; }
    void SetIsStaticTarget(bool value) { _isStaticTarget = value; }
    bool IsDestroyed() const { return isDestroy; }

    // Deals the damage and removes the projectile.
    virtual void TakeDamage();
    void Serialize(engine::Archive& a) override;

  protected:
    // Moves towards the aim point; true on arrival, after the hit.
    bool Approach(engine::Vec3 aim, float arrival);
    void Spin();

    engine::Handle<AttackCharacter> _attack;
    float _damage = 0;
    engine::Vec3 finalPos{};
    engine::Handle<Enemie> _target;
    engine::Handle<EnemyCastle> _enemyCastle;
    engine::Handle<engine::GameObject> _startPoint;
    float speed = 10;
    engine::Handle<engine::GameObject> _model;
    bool isDestroy = false;
    engine::Vec3 _finalTargetPos{};
    bool _isStaticTarget = false;
    float angle = 0;
};

// The spinning axe of ranged warriors: homes on its target, or on the castle without one.
class Axe : public Projectile {
  public:
    RR_COMPONENT(Axe)

  protected:
    void Start() override;
    void Update() override;
};

// The towers' arrow: turned along its heading, hits its target only.
class Arrow : public Projectile {
  public:
    RR_COMPONENT(Arrow)
    void TakeDamage() override;

  protected:
    void Start() override;
    void Update() override;
};

}  // namespace game
