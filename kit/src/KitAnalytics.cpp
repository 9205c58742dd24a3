/*
 * Hands the analytics service, its four providers and six controllers to the engine's component
 * registry in a single call. The list is written by hand, so a new analytics component has to be
 * included above and named here too.
 */
#include "kit/KitAnalytics.hpp"

#include "RegisterComponents.hpp"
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
    // RevenueAnalyticsController is not in the list: it is a shared base that declares no
    // RR_COMPONENT, and its subclasses are registered instead.
    RegisterByClassName<AnalyticsService, AppmetricaAnalyticsProvider, FacebookAnalyticsProvider,
                        FirebaseAnalyticsProvider, TenjinAnalyticsProvider,
                        AppMetricaRevenueAnalyticsController, FirebaseRevenueAnalyticsController,
                        TenjinRevenueAnalyticsController, FirebaseShowAdCounterAnalyticsController,
                        AppMetricaAdErrorsAnalyticsController, ProvidersRevenueAnalyticsController>(
        registry);
}

}  // namespace morvask
