#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The ad and analytics facades, the one-second ticker and the countdown widget.
void RegisterServiceComponents(engine::ComponentRegistry& registry);

}  // namespace game
