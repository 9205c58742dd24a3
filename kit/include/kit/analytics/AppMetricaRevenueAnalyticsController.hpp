/*
 * Supplies the provider flag for a revenue controller that inherits the rest of its behaviour.
 */
#pragma once

#include "kit/analytics/RevenueAnalyticsController.hpp"

namespace morvask {

// Ad revenue to AppMetrica.
class AppMetricaRevenueAnalyticsController : public RevenueAnalyticsController {
  public:
    RR_COMPONENT(AppMetricaRevenueAnalyticsController)
    AnalyticsProviderType ProviderType() const override {
        // A single flag bit (1), not a combination.
        return AnalyticsProviderType::AppMetrica;
    }
};

}  // namespace morvask
