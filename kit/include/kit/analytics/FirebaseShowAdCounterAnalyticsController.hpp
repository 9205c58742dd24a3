#pragma once

#include <array>
#include <string>

#include "engine/Event.hpp"
#include "kit/AdType.hpp"
#include "kit/SubscriptionGroup.hpp"
#include "kit/analytics/AnalyticsController.hpp"

namespace morvask {

class AdsService;

// Counts shown ads (every interstitial, rewarded-with-reward and banner impression) over the life
// of the installation and tells Firebase when the count reaches a milestone.
class FirebaseShowAdCounterAnalyticsController : public AnalyticsController {
  public:
    RR_COMPONENT(FirebaseShowAdCounterAnalyticsController)
    static constexpr const char* PLAYER_PREFS_KEY = "FirebaseShowAdCounter";

    AnalyticsProviderType ProviderType() const override { return AnalyticsProviderType::Firebase; }
    void Initialize(IAnalyticsService& service) override;
    void DeInitialize() override;

    void OnAdShowComplete(AdType type);

    const std::array<int, 5>& adCounts() const { return _adCounts; }
    void Serialize(engine::Archive& a) override;

    // Scene data: diagnostic lines, at error level.
    bool _debug = false;

  private:
    void Attach(AdsService& ads);
    void Diagnose(const std::string& line) const;

    std::string _showAdCountEvent = "show_ad_count_";
    std::array<int, 5> _adCounts = {100, 120, 150, 200, 300};
    // Interstitial, rewarded, banner.
    std::array<SubscriptionGroup, 3> revenueSubscriptions;
    engine::Subscription waitForAds;
    bool attached = false;
};

}  // namespace morvask
