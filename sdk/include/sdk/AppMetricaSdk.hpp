#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "sdk/SdkStandIn.hpp"

namespace sdk {

struct AppMetricaConfig {
    std::string apiKey;  // never recorded
    bool crashReporting = true;
    unsigned sessionTimeout = 10;  // seconds
    bool locationTracking = true;
    bool logs = false;
    bool firstActivationAsUpdate = false;
    bool statisticsSending = true;
};

enum class AppMetricaAdType { Banner, Interstitial, Mrec, Native, Rewarded, Other };
std::string_view AppMetricaAdTypeName(AppMetricaAdType type);

struct AppMetricaAdRevenue {
    double adRevenue = 0;
    std::string currency;
    AppMetricaAdType adType = AppMetricaAdType::Other;
    std::string adNetwork;
    std::string adUnitId;
    std::string adUnitName;
    std::string adPlacementId;
    std::string adPlacementName;
    std::string precision;
    std::map<std::string, std::string> payload;  // empty: none
};

struct AppMetricaReceipt {
    std::string data;
    std::string signature;
    std::string transactionId;
};

struct AppMetricaRevenue {
    std::int64_t priceMicros = 0;  // millionths of the currency unit
    std::string currency;
    std::string productId;
    int quantity = 1;
    std::string payload;
    AppMetricaReceipt receipt;
};

// Stand-in for the AppMetrica SDK. Reports before activation are dropped, as the real one
// drops them. While unreachable, reports stay in its buffer until a SendEventsBuffer() that
// finds the network.
class AppMetricaSdk : public SdkStandIn {
  public:
    explicit AppMetricaSdk(SdkEnvironment& env);

    // Activates with a non-empty key; an empty key leaves the SDK inactive.
    void Activate(const AppMetricaConfig& config);
    bool IsActivated() const { return activated_; }

    void ReportEvent(std::string_view name);
    // `jsonParameters` should be a JSON object's text; other text is recorded as it came.
    void ReportEvent(std::string_view name, std::string_view jsonParameters);
    void ReportAdRevenue(const AppMetricaAdRevenue& revenue);
    void ReportRevenue(const AppMetricaRevenue& revenue);
    void ReportError(std::string_view message, std::string_view stackTrace);
    void SendEventsBuffer();
    void PauseSession();
    void ResumeSession();
    void ReportExternalAttribution(std::string_view source,
                                   const std::map<std::string, std::string>& data);

  private:
    // Records a report and keeps it in the buffer, or drops it before activation.
    void Report(std::string_view operation, nlohmann::json args);

    bool activated_ = false;
    int buffered_ = 0;
    bool reachable_ = true;
};

}  // namespace sdk
