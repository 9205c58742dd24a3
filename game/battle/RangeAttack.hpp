#pragma once

#include "battle/Shooter.hpp"

namespace game {

// The ranged attack of a player unit: each blow is a projectile; the hit pays when it lands.
class RangeAttack : public Shooter<UnitSide> {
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
    bool _isCrit = false;
    engine::Handle<Enemie> _oldTarget;
};

}  // namespace game
