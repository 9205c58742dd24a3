#pragma once

#include "battle/FighterAnimator.hpp"

namespace game {

class AttackCharacter;
class Character;
class MovementCharacter;

// A warrior's animation bridge; "destroy" removes the warrior.
class UnitAnimator : public FighterAnimator<Character, AttackCharacter, MovementCharacter> {
  public:
    RR_COMPONENT(UnitAnimator)
    void DeathEffect() override;
    void Serialize(engine::Archive& a) override;
};

}  // namespace game
