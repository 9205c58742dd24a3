#pragma once

#include <string>

#include "engine/Event.hpp"
#include "kit/AdType.hpp"
#include "kit/analytics/AnalyticsController.hpp"

namespace morvask {

class AdsService;

// Reports the ads service's display errors to AppMetrica as "ad_error_messages".
class AppMetricaAdErrorsAnalyticsController : public AnalyticsController {
  public:
    RR_COMPONENT(AppMetricaAdErrorsAnalyticsController)

    AnalyticsProviderType ProviderType() const override {
        return AnalyticsProviderType::AppMetrica;
    }
    void Initialize(IAnalyticsService& service) override;
    void DeInitialize() override;

    // One parameter named by the ad kind ("Rewarded") whose value is placement + ": " + errorText.
    void SendMessageAdError(AdType adType, const std::string& placement,
                            const std::string& errorText);

    void Serialize(engine::Archive& a) override;

    // Scene data.
    bool _isActive = false;

  private:
    std::string _errorMessageKey = "ad_error_messages";
    engine::Subscription waitForAds;
    engine::Subscription onShowAdError;
};

}  // namespace morvask
