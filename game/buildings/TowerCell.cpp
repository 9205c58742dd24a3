#include "buildings/TowerCell.hpp"

#include "buildings/Tower.hpp"

namespace game {

Tower* TowerCell::GetTower() const {
    return dynamic_cast<Tower*>(GetSite());
}

}  // namespace game
