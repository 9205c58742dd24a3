#pragma once

#include <string>

#include "battle/AttackEnemie.hpp"

namespace game {

// A ranged enemy's shot: a projectile at the target unit.
class RangeAttackEnemie : public AttackEnemie {
  public:
    RR_COMPONENT(RangeAttackEnemie)
    void AttackEffect() override;
    void Serialize(engine::Archive& a) override;

  private:
    std::string _projectile;
    engine::Handle<engine::GameObject> _spawnPoint;
};

}  // namespace game
