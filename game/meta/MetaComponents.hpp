#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The win panel and the reward panel with its tiles; the screens around the battle: upgrades,
// offline gold and the gold bonus, the store, settings, the bottom bar and the debug panel.
void RegisterMetaComponents(engine::ComponentRegistry& registry);

}  // namespace game
