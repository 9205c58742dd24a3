#pragma once

#include "battle/ProjectileBase.hpp"

namespace game {

// An enemy shot at a player unit. The unit may be destroyed in flight: the shot then lands on the
// last aim point and hits nobody. Base of RotationProjectile.
class ProjectileEnemie : public ProjectileBase<EnemieSide> {
  public:
    RR_COMPONENT(ProjectileEnemie)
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
