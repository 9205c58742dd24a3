#pragma once

#include <vector>

#include "engine/Component.hpp"
#include "engine/ui/PointerEvent.hpp"

namespace game {

class Barrack;
class Tower;

// The screen-wide transparent layer under the building panels: a tap on empty space closes them
// all. It sits beside the engine's TapCatcher, which then hands the same tap on to the world, so
// a building under it still opens its panel, after the close.
class ClickPanel : public engine::Component, public engine::IPointerDownHandler {
  public:
    RR_COMPONENT(ClickPanel)
    bool IsTry() const { return _isTry; }
    void SetIsTry(bool value) { _isTry = value; }

    void OnPointerDown(const engine::PointerEvent& e) override;
    // Closes the panels of every listed barrack, then of every listed tower.
    void SendDownedEvent();
    void Serialize(engine::Archive& a) override;

  protected:
    // Without lists from the level data, the level's barracks and towers in scene order.
    void Start() override;

  private:
    std::vector<engine::Handle<Barrack>> _barracks;
    std::vector<engine::Handle<Tower>> _towers;
    bool _isTry = true;
};

}  // namespace game
