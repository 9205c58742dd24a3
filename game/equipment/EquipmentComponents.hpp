#pragma once

#include "engine/Engine.hpp"

namespace game {

// The chest screen, its tiles, the store's chest offer and the new-equipment panel.
void RegisterEquipmentComponents(engine::ComponentRegistry& registry);

}  // namespace game
