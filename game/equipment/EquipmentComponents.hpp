#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The chest screen, its tiles, the store's chest offer, the new-equipment panel, the equipment
// screen, its information window and the merge screens.
void RegisterEquipmentComponents(engine::ComponentRegistry& r);

}  // namespace game
