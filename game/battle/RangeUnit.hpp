#pragma once

#include "battle/Character.hpp"

namespace game {

class Enemie;

// A warrior that throws projectiles from `_distanceAttack` away.
class RangeUnit : public Character {
  public:
    RR_COMPONENT(RangeUnit)
    bool IsAttackCastle() const { return _isAttackCastle; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Update() override;

  private:
    engine::Handle<Enemie> _target;
    bool _isAttackCastle = false;
};

}  // namespace game
