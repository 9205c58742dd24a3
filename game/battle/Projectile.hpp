#pragma once

#include "battle/ProjectileBase.hpp"

namespace game {

// A player-side shot at an enemy or, without a target, at the castle. Base of Axe and Arrow.
class Projectile : public ProjectileBase<UnitSide> {
  public:
    RR_COMPONENT(Projectile)
    void SetEnemyCastle(EnemyCastle* castle);
    // The target if it still exists, else the castle.
    void TakeDamage() override;
    void Serialize(engine::Archive& a) override;

  protected:
    engine::Handle<EnemyCastle> _enemyCastle;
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
