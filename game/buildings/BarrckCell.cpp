/*
 * Announces a press on a barrack's cell, then runs the ordinary cell press; the cell also listens
 * to its own event to check for upgrades.
 */
#include "buildings/BarrckCell.hpp"

#include "buildings/Barrack.hpp"
#include "buildings/OpenBuildingPanel.hpp"
#include "buildings/UpgradeBuildingPanel.hpp"

namespace game {

void BarrckCell::Start() {
    BuildingCell::Start();
    _opened = Opened.Subscribe([this] { CheckUpgrade(); });
}

void BarrckCell::OpenBarrack() {
    Opened.Raise();
    // The qualified call matters: a plain Press() would come back here through the override and
    // recurse without end.
    BuildingCell::Press();
}

void BarrckCell::CloseBarrack() {
    Close();
    if (Building* site = GetSite()) {
        if (auto* panel = site->OpenPanel()) panel->Close();
        if (auto* panel = site->UpgradePanel()) panel->Close();
    }
}

// Null when the cell has no site or the site is of another kind.
Barrack* BarrckCell::GetBarrack() const {
    return dynamic_cast<Barrack*>(GetSite());
}

}  // namespace game
