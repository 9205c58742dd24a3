#pragma once

namespace engine {
class ComponentRegistry;
}

namespace morvask {

// The analytics service, its providers and controllers, by class name for scene data.
void RegisterKitAnalyticsComponents(engine::ComponentRegistry& registry);

}  // namespace morvask
