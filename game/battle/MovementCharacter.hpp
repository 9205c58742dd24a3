#pragma once

#include "battle/FighterMovement.hpp"

namespace game {

// A warrior's walking: the agent, the facing and the animation speed, with the equipment's speed
// bonus. Nothing moves before the spawn appearance is over.
class MovementCharacter : public FighterMovement<UnitSide> {
  public:
    RR_COMPONENT(MovementCharacter)
    void Serialize(engine::Archive& a) override;

  protected:
    float WalkSpeed() const override;
};

}  // namespace game
