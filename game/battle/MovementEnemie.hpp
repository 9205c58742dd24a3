#pragma once

#include "battle/FighterMovement.hpp"

namespace game {

// An enemy's walking; no speed bonus. `_isSpawn` is never cleared, so a re-summoned enemy may
// walk at once.
class MovementEnemie : public FighterMovement<EnemieSide> {
  public:
    RR_COMPONENT(MovementEnemie)
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<engine::GameObject> _model;
};

}  // namespace game
