#include "kit/KitAnalytics.hpp"

#include "engine/Engine.hpp"
#include "kit/analytics/AnalyticsService.hpp"
#include "kit/analytics/AppMetricaAdErrorsAnalyticsController.hpp"
#include "kit/analytics/AppMetricaRevenueAnalyticsController.hpp"
#include "kit/analytics/AppmetricaAnalyticsProvider.hpp"
#include "kit/analytics/FacebookAnalyticsProvider.hpp"
#include "kit/analytics/FirebaseAnalyticsProvider.hpp"
#include "kit/analytics/FirebaseRevenueAnalyticsController.hpp"
#include "kit/analytics/FirebaseShowAdCounterAnalyticsController.hpp"
#include "kit/analytics/ProvidersRevenueAnalyticsController.hpp"
#include "kit/analytics/TenjinAnalyticsProvider.hpp"
#include "kit/analytics/TenjinRevenueAnalyticsController.hpp"

namespace morvask {

void RegisterKitAnalyticsComponents(engine::ComponentRegistry& registry) {
    registry.Register<AnalyticsService>("AnalyticsService");
    registry.Register<AppmetricaAnalyticsProvider>("AppmetricaAnalyticsProvider");
    registry.Register<FacebookAnalyticsProvider>("FacebookAnalyticsProvider");
    registry.Register<FirebaseAnalyticsProvider>("FirebaseAnalyticsProvider");
    registry.Register<TenjinAnalyticsProvider>("TenjinAnalyticsProvider");
    registry.Register<AppMetricaRevenueAnalyticsController>("AppMetricaRevenueAnalyticsController");
    registry.Register<FirebaseRevenueAnalyticsController>("FirebaseRevenueAnalyticsController");
    registry.Register<TenjinRevenueAnalyticsController>("TenjinRevenueAnalyticsController");
    registry.Register<FirebaseShowAdCounterAnalyticsController>(
        "FirebaseShowAdCounterAnalyticsController");
    registry.Register<AppMetricaAdErrorsAnalyticsController>(
        "AppMetricaAdErrorsAnalyticsController");
    registry.Register<ProvidersRevenueAnalyticsController>("ProvidersRevenueAnalyticsController");
}

}  // namespace morvask
