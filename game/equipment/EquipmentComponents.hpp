#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The equipment screen, its information window and the merge screens.
void RegisterEquipmentComponents(engine::ComponentRegistry& r);

}  // namespace game
