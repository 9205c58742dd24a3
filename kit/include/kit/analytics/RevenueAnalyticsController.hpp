#pragma once

#include <array>
#include <string>

#include "engine/Event.hpp"
#include "kit/SubscriptionGroup.hpp"
#include "kit/analytics/AnalyticsController.hpp"

namespace morvask {

class AdsService;

// Reports every ad impression's revenue to one provider (ProviderType), under the event name of
// its ad kind. Subscribes once an ads service exists: at Initialize, or when the first ads service
// of the engine finishes initialising.
class RevenueAnalyticsController : public AnalyticsController {
  public:
    void Initialize(IAnalyticsService& service) override;
    // Removes exactly the handlers Initialize added.
    void DeInitialize() override;

    bool SendAdRevenue(const std::string& eventName, const AdRevenueData& adRevenue);
    bool IsSubscribed() const { return isSubscribed; }

    void Serialize(engine::Archive& a) override;

    // Scene data: event names per ad kind.
    std::string revenuePaidInterstitialKey = "ad_revenue_interstitial";
    std::string revenuePaidRewardedKey = "ad_revenue_rewarded";
    std::string revenuePaidBannerKey = "ad_revenue_banner";
    std::string revenuePaidMrecKey = "ad_revenue_mrec";

  private:
    void Subscribe(AdsService& ads);

    // Rewarded, interstitial, banner, medium rectangle.
    std::array<SubscriptionGroup, 4> revenueSubscriptions;
    engine::Subscription waitForAds;
    bool isSubscribed = false;
};

}  // namespace morvask
