#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The screens around the battle: upgrades, offline gold and the gold bonus, the store, settings,
// the bottom bar and the debug panel.
void RegisterMetaComponents(engine::ComponentRegistry& registry);

}  // namespace game
