/*
 * Closes a tower's cell along with its site's upgrade panel, and narrows the site to a Tower, null
 * for another kind.
 */
#include "buildings/TowerCell.hpp"

#include "buildings/Tower.hpp"
#include "buildings/UpgradeBuildingPanel.hpp"

namespace game {

void TowerCell::CloseTower() {
    Close();
    if (Building* site = GetSite())
        if (auto* panel = site->UpgradePanel()) panel->Close();
}

Tower* TowerCell::GetTower() const {
    return dynamic_cast<Tower*>(GetSite());
}

}  // namespace game
