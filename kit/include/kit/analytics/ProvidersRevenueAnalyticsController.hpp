#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/analytics/AnalyticsController.hpp"
#include "kit/analytics/IapCosts.hpp"

namespace sdk {
struct PurchasedProduct;
}

namespace morvask {

// Reports each completed store purchase, with its US-dollar cost from the cost table, to every
// provider of `_providers` in order (each once).
class ProvidersRevenueAnalyticsController : public AnalyticsController {
  public:
    RR_COMPONENT(ProvidersRevenueAnalyticsController)

    AnalyticsProviderType ProviderType() const override { return AnalyticsProviderType::None; }
    void Initialize(IAnalyticsService& service) override;
    void DeInitialize() override;

    // False, with an error line, when the receipt or its payload does not parse or lacks "json"
    // or "signature": such a purchase cannot be reported.
    bool SendRevenue(const sdk::PurchasedProduct& product);

    std::vector<AnalyticsProviderType> Providers() const { return _providers; }
    const IapCosts* iapCosts() const { return costs.get(); }

    void Serialize(engine::Archive& a) override;

    // Scene data.
    std::string iapCostsPath = "Morvask/IapCosts";  // resource path of the cost table
    std::string _revenueEventName = "iap_revenue";
    std::vector<AnalyticsProviderType> _providers = {AnalyticsProviderType::Firebase,
                                                     AnalyticsProviderType::Tenjin};
    // Completed purchases of the store stand-in come here.
    bool _listenToStore = false;

  private:
    std::shared_ptr<const IapCosts> costs;
    bool listening = false;
};

}  // namespace morvask
