/*
 * Points the ad revenue reporting inherited from RevenueAnalyticsController at Firebase; the
 * subscriptions and event names stay in the base.
 */
#pragma once

#include "kit/analytics/RevenueAnalyticsController.hpp"

namespace morvask {

// Ad revenue to Firebase.
class FirebaseRevenueAnalyticsController : public RevenueAnalyticsController {
  public:
    RR_COMPONENT(FirebaseRevenueAnalyticsController)
    AnalyticsProviderType ProviderType() const override { return AnalyticsProviderType::Firebase; }
};

}  // namespace morvask
