#pragma once

#include "battle/Enemie.hpp"

namespace game {

class Character;

// Holds its post and shoots units within `_distanceAttack`; chases only inside R < d < 1.6.
class RangeEnemie : public Enemie {
  public:
    RR_COMPONENT(RangeEnemie)
    void Serialize(engine::Archive& a) override;

  protected:
    void Update() override;

  private:
    engine::Handle<Character> _target;
};

}  // namespace game
