/*
 * Registers the component types of the equipment screens with the engine's registry, each under a
 * text equal to its class name. It keeps no state and creates no components itself.
 */
#include "equipment/EquipmentComponents.hpp"

#include "engine/Engine.hpp"
#include "equipment/AbilitieItem.hpp"
#include "equipment/BoxItem.hpp"
#include "equipment/BoxOpenCanvas.hpp"
#include "equipment/ChestStoreItem.hpp"
#include "equipment/EquipmentInfo.hpp"
#include "equipment/EquipmentItem.hpp"
#include "equipment/EquipmentPanel.hpp"
#include "equipment/EquipmentSlot.hpp"
#include "equipment/MergeEquipment.hpp"
#include "equipment/MergedPanel.hpp"
#include "equipment/OpenEquipmentItem.hpp"
#include "equipment/OpenEquipmentPanel.hpp"
#include "equipment/SelectMergeEquipment.hpp"

namespace game {

// The class and the text on a line are separate arguments, so renaming a class leaves its
// registered name as it was until the text is changed too.
void RegisterEquipmentComponents(engine::ComponentRegistry& r) {
    r.Register<BoxItem>("BoxItem");
    r.Register<BoxOpenCanvas>("BoxOpenCanvas");
    r.Register<ChestStoreItem>("ChestStoreItem");
    r.Register<OpenEquipmentItem>("OpenEquipmentItem");
    r.Register<OpenEquipmentPanel>("OpenEquipmentPanel");
    r.Register<EquipmentPanel>("EquipmentPanel");
    r.Register<EquipmentSlot>("EquipmentSlot");
    r.Register<EquipmentItem>("EquipmentItem");
    r.Register<EquipmentInfo>("EquipmentInfo");
    // Declared in EquipmentInfo.hpp beside the window, so it has no include of its own; the same
    // goes for MergeEquipmentItem, MergeViewItemController and MergeItem.
    r.Register<EquipmentInfoItem>("EquipmentInfoItem");
    r.Register<AbilitieItem>("AbilitieItem");
    r.Register<SelectMergeEquipment>("SelectMergeEquipment");
    r.Register<MergeEquipment>("MergeEquipment");
    r.Register<MergeEquipmentItem>("MergeEquipmentItem");
    r.Register<MergeViewItemController>("MergeViewItemController");
    r.Register<MergedPanel>("MergedPanel");
    r.Register<MergeItem>("MergeItem");
}

}  // namespace game
