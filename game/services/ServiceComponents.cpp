/*
 * Enters four component types in the given registry, each under a text name equal to its class
 * name; renaming a class does not change that text.
 */
#include "services/ServiceComponents.hpp"

#include "engine/Engine.hpp"
#include "services/AdsManager.hpp"
#include "services/AnalyticsManager.hpp"
#include "services/TimeModule.hpp"
#include "services/Timer.hpp"

namespace game {

void RegisterServiceComponents(engine::ComponentRegistry& registry) {
    registry.Register<AdsManager>("AdsManager");
    registry.Register<AnalyticsManager>("AnalyticsManager");
    registry.Register<TimeModule>("TimeModule");
    registry.Register<Timer>("Timer");
}

}  // namespace game
