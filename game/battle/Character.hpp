#pragma once

#include "battle/AttackCharacter.hpp"
#include "battle/Fighter.hpp"

namespace game {

// Base of the player's warriors. The battle registry holds a unit from its registration until
// `Died`; the end of the death clip destroys it.
class Character : public Fighter<UnitSide> {
  public:
    RR_COMPONENT(Character)
    AttackCharacter* GetAttackCharacter() const { return _attackCharacter.Get(); }
    MovementCharacter* GetMovementCharacter() const { return _movement.Get(); }
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
};

}  // namespace game
