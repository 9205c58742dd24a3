#pragma once

#include "engine/Engine.hpp"

namespace game {

// The win panel and the reward panel with its tiles.
void RegisterMetaComponents(engine::ComponentRegistry& registry);

}  // namespace game
