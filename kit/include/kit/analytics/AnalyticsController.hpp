#pragma once

#include <memory>

#include "engine/GameObject.hpp"
#include "kit/analytics/AnalyticsProviderType.hpp"
#include "kit/analytics/IAnalyticsService.hpp"

namespace morvask {

// Turns ads-service events into analytics events. Initialised once by the analytics service,
// in its controller order; deinitialised by its own destruction.
class AnalyticsController : public engine::Component {
  public:
    // Null before Initialize, and once a service that is a scene object is destroyed.
    IAnalyticsService* AnalyticsService() const {
        return !serviceIsObject || serviceLife ? analyticsService : nullptr;
    }
    bool IsInitialized() const { return isInitialized; }

    virtual AnalyticsProviderType ProviderType() const = 0;
    virtual void Initialize(IAnalyticsService& service) {
        analyticsService = &service;
        const auto* object = dynamic_cast<const engine::Object*>(&service);
        serviceIsObject = object != nullptr;
        serviceLife = engine::Handle<const engine::Object>(object);
    }
    virtual void DeInitialize() {}

  protected:
    void OnDestroy() override { DeInitialize(); }

    bool isInitialized = false;

  private:
    IAnalyticsService* analyticsService = nullptr;
    engine::Handle<const engine::Object> serviceLife;
    bool serviceIsObject = false;
};

}  // namespace morvask
