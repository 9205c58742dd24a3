#pragma once

#include "buildings/Tower.hpp"
#include "buildings/UpgradeBuildingPanel.hpp"

namespace game {

// A tower's stages pay as a barrack's do at the default growth: 5, 7, 10, 13 ... gems.
class UpgradeTowerPanel : public UpgradeBuildingPanel {
  public:
    RR_COMPONENT(UpgradeTowerPanel)
    static constexpr float kGemPrecent = 30;

    UpgradeTowerPanel() : UpgradeBuildingPanel("_tower", "tower") {}
    Tower* GetTower() const { return dynamic_cast<Tower*>(GetBuilding()); }

  protected:
    bool Accepts(const Building& b) const override {
        return dynamic_cast<const Tower*>(&b) != nullptr;
    }
    float GemPrecent() const override { return kGemPrecent; }
    void Purchasing(int) override {}
};

}  // namespace game
