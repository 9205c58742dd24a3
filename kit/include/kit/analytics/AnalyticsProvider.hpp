#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "kit/analytics/AdRevenueData.hpp"
#include "kit/analytics/AnalyticsValues.hpp"
#include "kit/analytics/RevenueData.hpp"

namespace morvask {

// One analytics SDK behind the analytics service. Each send answers true when the event went to
// the SDK. Sends may throw (a malformed request); the service catches.
class AnalyticsProvider : public engine::Component {
  public:
    // A provider that never becomes ready must not hold events without bound.
    static constexpr std::size_t kMaxWaitingMessages = 1000;

    bool IsEnabled() const { return isEnabled; }
    bool IsInitialized() const { return isInitialized; }

    // Called by the analytics service: set-up when it is created, when it starts, and when the
    // registered service is destroyed.
    virtual void InitializeOnAwake() {}
    virtual void InitializeOnStart() {}
    virtual void Deinitialize() {}

    virtual bool TrySendEvent(const std::string& eventName) = 0;
    virtual bool TrySendEvent(const std::string& eventName, const std::string& value) = 0;
    virtual bool TrySendEvent(const std::string& eventName, const AnalyticsDictionary& values) = 0;
    virtual bool TrySendEvent(const std::string& eventName, const AnalyticsParams& data) = 0;
    virtual bool TrySendAdRevenue(const std::string& eventName, const AdRevenueData& adRevenue) = 0;
    // `values` may be null.
    virtual bool TrySendRevenue(const std::string& eventName, const RevenueData& revenue,
                                const AnalyticsDictionary* values) = 0;

    std::size_t WaitingCount() const { return _waitingMessages.size(); }

    // State for the driver's `get`; nothing of it is read from data.
    void Serialize(engine::Archive& a) override;

  protected:
    // False, with one warning per overflow, once kMaxWaitingMessages are waiting.
    bool AddWaitingMessage(WaitingMessages message);
    // Empties the queue first, so a resend that queues again does not loop.
    std::vector<WaitingMessages> TakeWaitingMessages();

    std::vector<WaitingMessages> _waitingMessages;
    bool isEnabled = false;
    bool isInitialized = false;

  private:
    bool overflowWarned_ = false;
};

}  // namespace morvask
