#pragma once

#include "battle/Enemie.hpp"

namespace game {

class Character;

// Holds its post, chases a unit within 1.5 and strikes within 0.5.
class MeleeEnemie : public Enemie {
  public:
    RR_COMPONENT(MeleeEnemie)
    void Serialize(engine::Archive& a) override;

  protected:
    void Update() override;

  private:
    engine::Handle<Character> _target;
};

}  // namespace game
