#pragma once

#include "engine/Engine.hpp"

namespace game {

// The enemy castle: its fall wins the level. `Died` comes 2 s after the fall.
class EnemyCastle : public engine::Component {
  public:
    RR_COMPONENT(EnemyCastle)
    engine::Event<double> TakenDamage;
    engine::Event<> Died;

    double Health() const { return _health; }
    bool IsDeath() const { return _isDeath; }
    void TakeDamage(double damage);
    void Serialize(engine::Archive& a) override;

  private:
    engine::Routine DeathRoutine();

    double _maxHealth = 1000;
    double _health = 1000;
    bool _isDeath = false;
};

}  // namespace game
