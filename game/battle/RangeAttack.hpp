#pragma once

#include <string>

#include "battle/AttackCharacter.hpp"

namespace game {

class Projectile;

// The ranged attack of a player unit: each blow is a projectile; the hit pays when it lands.
class RangeAttack : public AttackCharacter {
  public:
    RR_COMPONENT(RangeAttack)

    void AttackEffect() override;
    // Null when the template could not be made.
    Projectile* CreateProjectile(bool withTarget);
    void AddReward();
    void AddRewardFromCastle();
    bool IsCrit() const { return _isCrit; }
    void Serialize(engine::Archive& a) override;

  private:
    std::string _projectile;
    engine::Handle<engine::GameObject> _spawnPoint;
    bool _isCrit = false;
    engine::Handle<Enemie> _oldTarget;
};

}  // namespace game
