#pragma once

#include <vector>

#include "kit/analytics/AnalyticsProvider.hpp"
#include "sdk/FirebaseSdk.hpp"

namespace morvask {

// Analytics provider over Firebase (flag Firebase). Ready after a successful dependency check;
// events sent before are kept (up to kMaxWaitingMessages) and sent in order once it is ready, ad
// revenue sent before is dropped. Purchase revenue is not supported. The check completes on a
// worker thread: its completion only posts to the engine's main-thread queue, and everything it
// changes is changed there.
class FirebaseAnalyticsProvider : public AnalyticsProvider {
  public:
    RR_COMPONENT(FirebaseAnalyticsProvider)

    void InitializeOnAwake() override;
    // Starts a dependency check unless one is running or the provider is ready.
    void Initialize();

    bool TrySendEvent(const std::string& eventName) override;
    bool TrySendEvent(const std::string& eventName, const std::string& value) override;
    bool TrySendEvent(const std::string& eventName, const AnalyticsDictionary& values) override;
    bool TrySendEvent(const std::string& eventName, const AnalyticsParams& data) override;
    bool TrySendAdRevenue(const std::string& eventName, const AdRevenueData& adRevenue) override;

    bool IsInitProcess() const { return isInitProcess; }

  protected:
    bool Unsupported() const override;

  private:
    sdk::FirebaseSdk& Sdk() const;
    void OnDependencyCheck(sdk::DependencyStatus status);
    // Keeps an event for when the provider is ready; always false.
    bool Postpone(WaitingMessages waiting);

    const sdk::FirebaseApp* instance = nullptr;
    bool isInitProcess = false;
};

}  // namespace morvask
