#pragma once

namespace engine {
class ComponentRegistry;
}

namespace morvask {

// The ads service, its providers and the self-promotion window, by class name for scene data.
void RegisterKitAdsComponents(engine::ComponentRegistry& registry);

}  // namespace morvask
