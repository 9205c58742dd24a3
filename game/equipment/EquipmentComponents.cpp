#include "equipment/EquipmentComponents.hpp"

#include "equipment/BoxItem.hpp"
#include "equipment/BoxOpenCanvas.hpp"
#include "equipment/ChestStoreItem.hpp"
#include "equipment/OpenEquipmentItem.hpp"
#include "equipment/OpenEquipmentPanel.hpp"

namespace game {

void RegisterEquipmentComponents(engine::ComponentRegistry& r) {
    r.Register<BoxItem>("BoxItem");
    r.Register<BoxOpenCanvas>("BoxOpenCanvas");
    r.Register<ChestStoreItem>("ChestStoreItem");
    r.Register<OpenEquipmentItem>("OpenEquipmentItem");
    r.Register<OpenEquipmentPanel>("OpenEquipmentPanel");
}

}  // namespace game
