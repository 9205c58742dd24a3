#pragma once

#include "engine/Engine.hpp"

namespace game {

// Barracks, towers, their cells and panels, the world-tap router.
void RegisterBuildingComponents(engine::ComponentRegistry& registry);

}  // namespace game
