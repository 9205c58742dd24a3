#pragma once

#include "kit/analytics/AnalyticsProvider.hpp"

namespace morvask {

// Analytics provider over Facebook (flag Facebook): it only initialises the SDK and reports app
// activation; every send is refused.
class FacebookAnalyticsProvider : public AnalyticsProvider {
  public:
    RR_COMPONENT(FacebookAnalyticsProvider)

    void InitializeOnAwake() override;

  protected:
    bool Unsupported() const override;
};

}  // namespace morvask
