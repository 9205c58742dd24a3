#pragma once

#include "engine/Engine.hpp"

namespace game {

class BattleManager;

// Base of the castle's fighters.
class Enemie : public engine::Component {
  public:
    RR_COMPONENT(Enemie)
    engine::Event<double> TakenDamage;
    engine::Event<Enemie*> Died;

    BattleManager* GetBattleManager() const { return _battleManager.Get(); }
    void SetBattleManager(BattleManager* m);
    double CurrentHealth() const { return _currentHealth; }
    bool IsDeath() const { return _isDeath; }
    virtual void TakeDamage(double damage);
    void Serialize(engine::Archive& a) override;

  protected:
    virtual void Death();
    void OnDestroy() override;

    double _maxHealth = 100;
    double _currentHealth = 100;
    bool _isDeath = false;
    engine::Handle<BattleManager> _battleManager;
};

}  // namespace game
