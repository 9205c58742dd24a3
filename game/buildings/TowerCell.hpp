#pragma once

#include "engine/Engine.hpp"

namespace game {

class Tower;
class PoopupBarrack;

// The pressable cell beside a tower site, with its affordability marker.
class TowerCell : public engine::Component {
  public:
    RR_COMPONENT(TowerCell)

    void OpenTower();
    void CloseTower();
    void CheckUpgrade();
    Tower* GetTower() const { return _tower.Get(); }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Handle<Tower> _tower;
    engine::Handle<PoopupBarrack> _poopupBarrack;
    engine::Subscription _goldChanged, _buildUp;
};

}  // namespace game
