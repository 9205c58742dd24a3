#pragma once

#include "battle/FighterAnimator.hpp"

namespace game {

// A warrior's animation bridge; "destroy" removes the warrior.
class UnitAnimator : public FighterAnimator<UnitSide> {
  public:
    RR_COMPONENT(UnitAnimator)
    void DeathEffect() override;
};

}  // namespace game
