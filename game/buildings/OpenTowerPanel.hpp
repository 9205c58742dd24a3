/*
 * Narrows the purchase panel to towers: Accepts refuses other buildings, and GetTower gives null
 * when no tower is held. Closing adds only a log line, written while a building is bound.
 */
#pragma once

#include "buildings/OpenBuildingPanel.hpp"
#include "buildings/Tower.hpp"

namespace game {

class OpenTowerPanel : public OpenBuildingPanel {
  public:
    RR_COMPONENT(OpenTowerPanel)
    OpenTowerPanel() : OpenBuildingPanel("_tower", "tower") {}
    Tower* GetTower() const { return dynamic_cast<Tower*>(GetBuilding()); }

  protected:
    bool Accepts(const Building& b) const override {
        return dynamic_cast<const Tower*>(&b) != nullptr;
    }
    // The buy button keeps its scale here.
    void Closed() override {
        if (GetBuilding()) engine::Debug::Log("Close open panel");
    }
};

}  // namespace game
