#pragma once

#include "battle/FighterAnimator.hpp"

namespace game {

// An enemy's animation bridge; "destroy" sends the enemy back to the castle's pool.
class EnemieAnimator : public FighterAnimator<EnemieSide> {
  public:
    RR_COMPONENT(EnemieAnimator)
    void DeathEffect() override;
};

}  // namespace game
