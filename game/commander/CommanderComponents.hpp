#pragma once

#include "engine/Engine.hpp"

namespace game {

// The commander, his movement, figure, emoji bubble and route display.
void RegisterCommanderComponents(engine::ComponentRegistry& registry);

}  // namespace game
