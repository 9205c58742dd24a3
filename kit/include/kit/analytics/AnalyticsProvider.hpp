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
// the SDK. Sends may throw (a malformed request); the service catches. A send a provider does not
// override is one it does not support: it answers Unsupported().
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

    virtual bool TrySendEvent(const std::string&) { return Unsupported(); }
    virtual bool TrySendEvent(const std::string&, const std::string&) { return Unsupported(); }
    virtual bool TrySendEvent(const std::string&, const AnalyticsDictionary&) {
        return Unsupported();
    }
    virtual bool TrySendEvent(const std::string&, const AnalyticsParams&) { return Unsupported(); }
    virtual bool TrySendAdRevenue(const std::string&, const AdRevenueData&) {
        return Unsupported();
    }
    // `values` may be null.
    virtual bool TrySendRevenue(const std::string&, const RevenueData&,
                                const AnalyticsDictionary*) {
        return Unsupported();
    }

    std::size_t WaitingCount() const { return _waitingMessages.size(); }

    // State for the driver's `get`; nothing of it is read from data.
    void Serialize(engine::Archive& a) override;

  protected:
    // The answer to a send the provider does not support: false, after the provider's line.
    virtual bool Unsupported() const { return false; }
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
