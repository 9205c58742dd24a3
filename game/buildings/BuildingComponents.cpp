#include "buildings/BuildingComponents.hpp"

#include "buildings/Barrack.hpp"
#include "buildings/BarrckCell.hpp"
#include "buildings/BuildingAnimator.hpp"
#include "buildings/PoopupBarrack.hpp"
#include "buildings/Tower.hpp"
#include "buildings/TowerCell.hpp"
#include "buildings/WorldTapRouter.hpp"
#include "engine/Engine.hpp"
#include "foundation/DelayPanel.hpp"

namespace game {

void RegisterBuildingComponents(engine::ComponentRegistry& r) {
    r.Register<Barrack>("Barrack");
    r.Register<BarrackAnimator>("BarrackAnimator");
    r.Register<BarrckCell>("BarrckCell");
    r.Register<PoopupBarrack>("PoopupBarrack");
    r.Register<DelayPanel>("DelayPanel");
    r.Register<Tower>("Tower");
    r.Register<TowerAnimator>("TowerAnimator");
    r.Register<TowerCell>("TowerCell");
    r.Register<WorldTapRouter>("WorldTapRouter");
}

}  // namespace game
