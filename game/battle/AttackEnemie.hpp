#pragma once

#include "battle/FighterAttack.hpp"
#include "engine/Event.hpp"

namespace game {

// The melee attack of an enemy: no critical hits, no pay. Base of the ranged one.
class AttackEnemie : public FighterAttack<EnemieSide> {
  public:
    RR_COMPONENT(AttackEnemie)
    AttackEnemie() : FighterAttack(1) {}

    void AttackEffect() override;
    void ResetAttack(Enemie* enemie);
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;

    engine::Subscription _died;
};

}  // namespace game
