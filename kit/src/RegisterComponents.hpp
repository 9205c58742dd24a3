#pragma once

#include <typeinfo>

#include "engine/Engine.hpp"
#include "kit/analytics/IAnalyticsService.hpp"

namespace morvask {

// Registers each component under its class name without the namespace, the name scene data uses.
template <class... Components>
void RegisterByClassName(engine::ComponentRegistry& registry) {
    (registry.Register<Components>(ShortTypeName(typeid(Components).name())), ...);
}

}  // namespace morvask
