#pragma once

#include "battle/Shooter.hpp"

namespace game {

// A ranged enemy's shot: a projectile at the target unit.
class RangeAttackEnemie : public Shooter<EnemieSide> {
  public:
    RR_COMPONENT(RangeAttackEnemie)
    void AttackEffect() override;
};

}  // namespace game
