#include "buildings/BarrckCell.hpp"

#include "buildings/Barrack.hpp"

namespace game {

void BarrckCell::Start() {
    BuildingCell::Start();
    _opened = Opened.Subscribe([this] { CheckUpgrade(); });
}

void BarrckCell::OpenBarrack() {
    Opened.Raise();
    BuildingCell::Press();
}

Barrack* BarrckCell::GetBarrack() const {
    return dynamic_cast<Barrack*>(GetSite());
}

}  // namespace game
