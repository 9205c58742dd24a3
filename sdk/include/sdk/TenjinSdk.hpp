#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/SdkStandIn.hpp"

namespace sdk {

class MediationSdk;

enum class AppStoreType { Unspecified = 0, GooglePlay = 1, Amazon = 2, Other = 3 };

// Stand-in for the Tenjin attribution SDK. Every operation but GetInstance needs the instance
// first; without one it is recorded as dropped.
class TenjinSdk : public SdkStandIn {
  public:
    using AttributionCallback = std::function<void(const std::map<std::string, std::string>&)>;

    // `mediation` may be null (no impression link then) and must outlive this stand-in.
    TenjinSdk(SdkEnvironment& env, MediationSdk* mediation);
    ~TenjinSdk() override;

    // Null for an empty key. The first key makes the instance; later calls return the same one.
    TenjinSdk* GetInstance(std::string_view apiKey);
    void SetDebug(bool debug);
    void SetAppStoreType(AppStoreType type);
    void Connect();
    void SendEvent(std::string_view name);
    void SendEvent(std::string_view name, std::string_view value);
    void Transaction(std::string_view productId, std::string_view currencyCode, int quantity,
                     double unitPrice, std::string_view transactionId, std::string_view receipt,
                     std::string_view signature);
    // Each call adds one more link, so every impression is sent once per call.
    void SubscribeMediationImpressions();
    // The callback runs after "latency"; offline it gets an empty map.
    void GetAttributionInfo(AttributionCallback callback);
    void UpdatePostbackConversionValue(int value, std::string_view coarseValue);

  private:
    // Records the call; false when there is no instance yet.
    bool Accept(std::string_view operation, nlohmann::json args);

    MediationSdk* mediation_;
    bool hasInstance_ = false;
    std::vector<int> impressionLinks_;

    bool reachable_ = true;
    double latency_ = 0.3;
    std::string network_ = "organic";
};

}  // namespace sdk
