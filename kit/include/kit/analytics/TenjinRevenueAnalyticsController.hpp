/*
 * Points the ad revenue reporting inherited from RevenueAnalyticsController at Tenjin; only the
 * provider flag is decided here.
 */
#pragma once

#include "kit/analytics/RevenueAnalyticsController.hpp"

namespace morvask {

// Ad revenue to Tenjin.
class TenjinRevenueAnalyticsController : public RevenueAnalyticsController {
  public:
    RR_COMPONENT(TenjinRevenueAnalyticsController)
    AnalyticsProviderType ProviderType() const override { return AnalyticsProviderType::Tenjin; }
};

}  // namespace morvask
