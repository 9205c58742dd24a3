#pragma once

#include "engine/Engine.hpp"

namespace game {

// The guided steps and the manager of the guided phase.
void RegisterTutorComponents(engine::ComponentRegistry& registry);

}  // namespace game
