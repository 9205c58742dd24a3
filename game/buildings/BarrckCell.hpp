#pragma once

#include "engine/Engine.hpp"

namespace game {

class Barrack;
class PoopupBarrack;

// The pressable cell beside a barrack site, with its affordability marker.
class BarrckCell : public engine::Component {
  public:
    RR_COMPONENT(BarrckCell)
    engine::Event<> Opened;

    void OpenBarrack();
    void CloseBarrack();
    void CheckUpgrade();
    Barrack* GetBarrack() const { return _barrack.Get(); }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Handle<Barrack> _barrack;
    engine::Handle<PoopupBarrack> _poopupBarrack;
    engine::Subscription _goldChanged, _opened, _buildUp;
};

}  // namespace game
