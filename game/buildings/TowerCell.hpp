#pragma once

#include "buildings/BuildingCell.hpp"

namespace game {

class Tower;

// A tower's cell.
class TowerCell : public BuildingCell {
  public:
    RR_COMPONENT(TowerCell)

    TowerCell() : BuildingCell("_tower") {}
    void OpenTower() { Press(); }
    // Clears the tower's panel mark and closes its upgrade panel only.
    void CloseTower();
    Tower* GetTower() const;
};

}  // namespace game
