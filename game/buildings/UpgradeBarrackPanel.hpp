#pragma once

#include <string>

#include "buildings/Barrack.hpp"
#include "buildings/UpgradeBuildingPanel.hpp"

namespace game {

class UpgradeBarrackPanel : public UpgradeBuildingPanel {
  public:
    RR_COMPONENT(UpgradeBarrackPanel)
    // Raised at the start of each upgrade purchase.
    engine::Event<> Opened;

    UpgradeBarrackPanel() : UpgradeBuildingPanel("_barrack", "barracks") {}
    Barrack* GetBarrack() const { return dynamic_cast<Barrack*>(GetBuilding()); }
    // The level's name in the upgrade event: the panel's own, else the level's battle key.
    std::string StageKey() const;
    void Serialize(engine::Archive& a) override;

  protected:
    bool Accepts(const Building& b) const override {
        return dynamic_cast<const Barrack*>(&b) != nullptr;
    }
    float GemPrecent() const override;
    void Purchasing(int lvl) override;
    void ShowStats(const Building& building) override;

  private:
    engine::Handle<engine::Text> _health, _timeSpawn;
    std::string _analyticsStageKey;
};

}  // namespace game
