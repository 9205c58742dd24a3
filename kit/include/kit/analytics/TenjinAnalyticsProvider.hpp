#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Clock.hpp"
#include "engine/Event.hpp"
#include "kit/MorvaskSettings.hpp"
#include "kit/analytics/AnalyticsProvider.hpp"
#include "kit/analytics/TenjinConversionValueData.hpp"

namespace sdk {
class TenjinSdk;
}

namespace morvask {

// Analytics provider over the Tenjin attribution SDK (flag Tenjin). Connects when the service
// starts and on every focus gain; keeps running totals of ad revenue, ads watched and purchases in
// the preference store and derives conversion values from them. Stored times are ISO-8601 UTC
// ("2026-12-23T09:36:45Z"); one that does not parse counts as absent.
//
// An empty API key disables the provider with one error line: no key is built in.
class TenjinAnalyticsProvider : public AnalyticsProvider {
  public:
    RR_COMPONENT(TenjinAnalyticsProvider)

    static constexpr float SEND_INTERVAL_HOURS = 24.0f;
    static constexpr const char* CONVERSATION_VALUE_SAVE_KEY = "Postback_Conversion_Value";
    static constexpr const char* CONVERSATION_VALUE_TIME_SAVE_KEY =
        "Postback_Conversion_Time_Value";
    static constexpr const char* kAdsWatchedKey = "TJ_AdsWatched";
    static constexpr const char* kTotalAdsRevenueKey = "TJ_TotalAdsRevenue";
    static constexpr const char* kIapsPaidKey = "TJ_IAPsPaid";
    static constexpr const char* kTotalIapRevenueKey = "TJ_TotalIapRevenue";
    static constexpr const char* kInstallTimeKey = "TJ_InstallTime";
    static constexpr const char* kLastConversionTimeKey = "TJ_LastConversionTime";

    void InitializeOnAwake() override;
    void InitializeOnStart() override;

    // Events with several values are not supported.
    using AnalyticsProvider::TrySendEvent;
    bool TrySendEvent(const std::string& eventName) override;
    bool TrySendEvent(const std::string& eventName, const std::string& value) override;
    bool TrySendAdRevenue(const std::string& eventName, const AdRevenueData& adRevenue) override;
    bool TrySendRevenue(const std::string& eventName, const RevenueData& revenue,
                        const AnalyticsDictionary* values) override;

    void TrySendConversionValue(int value, TenjinConversionType coarse);
    void TrySendConversionValue();
    void SendIapConversionValue(const RevenueData& revenue);
    int GetConversationValue() const;
    int LoadConversionValue();
    void SaveConversationValue(int value);

    const std::array<int, 8>& adsWatched() const { return adsWatchedThresholds; }
    const std::map<TenjinConversionType, std::string>& conversionCoarseVariants() const {
        return coarseVariants;
    }

  protected:
    void OnApplicationFocus(bool focused) override;
    bool Unsupported() const override;

  private:
    void Connect();
    void Connected();
    void LinkImpressions();
    void ImportAttribution();
    void RequestAttribution(bool logSuccess);
    // Absent when missing or unparsable (with a warning naming the key).
    std::optional<engine::WallTime> ReadTime(const char* key) const;
    void WriteTime(const char* key, engine::WallTime time);
    // The send window of step "install + 24 h, or 24 h after the last send".
    bool WindowOpen(engine::WallTime& install, engine::WallTime& last, engine::WallTime now);
    void PassOn(int value);
    static TenjinConversionType CoarseOf(Decimal total);

    sdk::TenjinSdk* tenjinInstance = nullptr;
    std::shared_ptr<const MorvaskSettings> settings;
    std::string apiKey;
    std::map<TenjinConversionType, std::string> coarseVariants = {
        {TenjinConversionType::Low, "low"},
        {TenjinConversionType::Medium, "medium"},
        {TenjinConversionType::High, "high"}};
    std::array<int, 8> adsWatchedThresholds = {0, 1, 2, 3, 5, 10, 20, 30};

    // Connecting repeats on every focus; these two run once.
    bool impressionsLinked = false;
    bool attributionImported = false;
    engine::Subscription impressionsWait;
    engine::Subscription attributionWait;
};

}  // namespace morvask
