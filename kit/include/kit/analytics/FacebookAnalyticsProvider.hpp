#pragma once

#include "kit/analytics/AnalyticsProvider.hpp"

namespace morvask {

// Analytics provider over Facebook (flag Facebook): it only initialises the SDK and reports app
// activation; every send is refused.
class FacebookAnalyticsProvider : public AnalyticsProvider {
  public:
    RR_COMPONENT(FacebookAnalyticsProvider)

    void InitializeOnAwake() override;

    bool TrySendEvent(const std::string& eventName) override;
    bool TrySendEvent(const std::string& eventName, const std::string& value) override;
    bool TrySendEvent(const std::string& eventName, const AnalyticsDictionary& values) override;
    bool TrySendEvent(const std::string& eventName, const AnalyticsParams& data) override;
    bool TrySendAdRevenue(const std::string& eventName, const AdRevenueData& adRevenue) override;
    bool TrySendRevenue(const std::string& eventName, const RevenueData& revenue,
                        const AnalyticsDictionary* values) override;

  private:
    bool Refuse() const;
};

}  // namespace morvask
