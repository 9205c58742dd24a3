#pragma once

#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.hpp"
#include "kit/analytics/AnalyticsController.hpp"
#include "kit/analytics/AnalyticsProvider.hpp"
#include "kit/analytics/IAnalyticsService.hpp"

namespace morvask {

// The kit's one entry point for analytics: forwards each send to one provider chosen by flags,
// logs the outcome, and hosts the analytics controllers. A scene component that survives loads;
// the first one registers, later copies destroy their own object.
//
// A provider that throws is caught here: the failure is logged as an error and the send answers
// false, so no provider fault reaches gameplay code.
class AnalyticsService : public engine::Component, public IAnalyticsService {
  public:
    RR_COMPONENT(AnalyticsService)
    static constexpr const char* SEPARATOR = "_";
    static constexpr const char* kLogPrefix = "[MorvaskMaster Analytics] ";

    // The current engine's registered service. When none is registered, the first one in the
    // loaded scenes is registered (not initialised) and the others' objects are destroyed; null
    // when there is none.
    static AnalyticsService* Instance();

    AnalyticsProviderMap Providers() const override;
    using IAnalyticsService::GetAnalyticsController;
    AnalyticsController* GetAnalyticsController(std::type_index type) override;

    bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName) override;
    bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                   const std::string& value) override;
    bool SendEventConcat(AnalyticsProviderType providerType, const std::string& eventName,
                         const std::string& value) override;
    bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                   const AnalyticsDictionary& values) override;
    bool SendEvent(AnalyticsProviderType providerType, const std::string& eventName,
                   const AnalyticsParams& data) override;
    bool SendAdRevenue(AnalyticsProviderType providerType, const std::string& eventName,
                       const AdRevenueData& revenue) override;
    bool SendRevenue(AnalyticsProviderType providerType, const std::string& eventName,
                     const RevenueData& revenue, const AnalyticsDictionary* values) override;

    // Exact key lookup; false when absent or when its provider no longer exists.
    bool TryGetProvider(AnalyticsProviderType type, AnalyticsProvider*& provider) const;
    std::string ConcatEventName(const std::string& eventName, const std::string& value);

    bool IsInitialized() const { return isInitialized; }
    bool IsLogging() const { return isLogging; }

    void Serialize(engine::Archive& a) override;

    // Scene data.
    AnalyticsProviderMap analyticsProviders;
    std::vector<engine::Handle<AnalyticsController>> controllers;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void Initialize();
    void Register();
    // The first qualifying provider, or null.
    AnalyticsProvider* Find(AnalyticsProviderType providerType) const;
    // Runs `send` on the chosen provider, catching its failure.
    template <class Send>
    bool Dispatch(AnalyticsProvider* provider, const std::string& eventName, Send&& send);
    void Write(const std::string& line) const;

    std::string stringBuilder;
    std::unordered_map<std::type_index, engine::Handle<AnalyticsController>> controllersDictionary;
    bool isLogging = false;
    bool isInitialized = false;
};

}  // namespace morvask
