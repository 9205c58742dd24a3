#pragma once

#include "engine/Event.hpp"
#include "kit/analytics/AnalyticsProvider.hpp"

namespace sdk {
class AppMetricaSdk;
}

namespace morvask {

// Analytics provider over AppMetrica (flag AppMetrica). Ready once the SDK reports itself
// activated (the activation runs before the first scene); sends before that are dropped. Also
// reports the engine's exception log lines and follows the app's pause state.
class AppmetricaAnalyticsProvider : public AnalyticsProvider {
  public:
    RR_COMPONENT(AppmetricaAnalyticsProvider)

    // Raised at the end of the set-up, when the provider is enabled.
    engine::Event<> OnInitializeComplete;

    void InitializeOnAwake() override;

    bool TrySendEvent(const std::string& eventName) override;
    bool TrySendEvent(const std::string& eventName, const std::string& value) override;
    bool TrySendEvent(const std::string& eventName, const AnalyticsDictionary& values) override;
    // Throws std::invalid_argument when a name repeats.
    bool TrySendEvent(const std::string& eventName, const AnalyticsParams& data) override;
    bool TrySendAdRevenue(const std::string& eventName, const AdRevenueData& adRevenue) override;
    bool TrySendRevenue(const std::string& eventName, const RevenueData& revenue,
                        const AnalyticsDictionary* values) override;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

  private:
    sdk::AppMetricaSdk& Sdk() const;
    // Asks the SDK again while not initialised; false drops the event.
    bool Ready();
    bool Report(const std::string& eventName, const std::string* jsonParameters);
    void SubscribeToLog();

    bool _actualPauseStatus = false;
    bool _exceptionsReporting = false;
    engine::Subscription logSubscription;
};

}  // namespace morvask
