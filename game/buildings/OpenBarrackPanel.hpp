/*
 * Narrows the purchase panel to barracks: Take turns other buildings away through Accepts, and
 * each close also resets the buy button's scale.
 */
#pragma once

#include "buildings/Barrack.hpp"
#include "buildings/OpenBuildingPanel.hpp"

namespace game {

class OpenBarrackPanel : public OpenBuildingPanel {
  public:
    RR_COMPONENT(OpenBarrackPanel)
    OpenBarrackPanel() : OpenBuildingPanel("_barrack", "barracks") {}
    Barrack* GetBarrack() const { return dynamic_cast<Barrack*>(GetBuilding()); }

  protected:
    bool Accepts(const Building& b) const override {
        return dynamic_cast<const Barrack*>(&b) != nullptr;
    }
    void Closed() override { ResetBuyButton(); }
};

}  // namespace game
