#pragma once

#include "battle/Character.hpp"

namespace game {

class Enemie;

// A warrior that strikes at close range: the nearest enemy first, then the castle.
class MeleeUnit : public Character {
  public:
    RR_COMPONENT(MeleeUnit)
    bool IsAttackCastle() const { return _isAttackCastle; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Update() override;

  private:
    engine::Handle<Enemie> _target;
    bool _isAttackCastle = false;
};

}  // namespace game
