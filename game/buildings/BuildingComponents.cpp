/*
 * Ties the component types of barracks, towers, their cells and their panels to string names in
 * the engine's registry. Shared bases such as BuildingAnimator and BuildingPanel are left out; the
 * kinds derived from them are registered instead.
 */
#include "buildings/BuildingComponents.hpp"

#include "buildings/Barrack.hpp"
#include "buildings/BarrckCell.hpp"
#include "buildings/BuildingAnimator.hpp"
#include "buildings/ClickPanel.hpp"
#include "buildings/OpenBarrackPanel.hpp"
#include "buildings/OpenTowerPanel.hpp"
#include "buildings/PoopupBarrack.hpp"
#include "buildings/Tower.hpp"
#include "buildings/TowerCell.hpp"
#include "buildings/UpgradeBarrackPanel.hpp"
#include "buildings/UpgradeTowerPanel.hpp"
#include "buildings/WorldTapRouter.hpp"
#include "engine/Engine.hpp"
#include "foundation/DelayPanel.hpp"

namespace game {

// Each string repeats its class name letter for letter, unusual spellings included, so renaming a
// class doesn't rename its entry: the string is a separate key.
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
    r.Register<OpenBarrackPanel>("OpenBarrackPanel");
    r.Register<UpgradeBarrackPanel>("UpgradeBarrackPanel");
    r.Register<OpenTowerPanel>("OpenTowerPanel");
    r.Register<UpgradeTowerPanel>("UpgradeTowerPanel");
    r.Register<ClickPanel>("ClickPanel");
}

}  // namespace game
