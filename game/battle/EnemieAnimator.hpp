#pragma once

#include "battle/FighterAnimator.hpp"

namespace game {

class AttackEnemie;
class Enemie;
class MovementEnemie;

// An enemy's animation bridge; "destroy" sends the enemy back to the castle's pool.
class EnemieAnimator : public FighterAnimator<Enemie, AttackEnemie, MovementEnemie> {
  public:
    RR_COMPONENT(EnemieAnimator)
    void DeathEffect() override;
    void Serialize(engine::Archive& a) override;
};

}  // namespace game
