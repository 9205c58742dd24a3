/*
 * Sends events, ad revenue and purchases to the AppMetrica SDK, and can report logged exceptions
 * to it. InitializeOnAwake reads the settings, and every send first passes Ready, which also
 * notices an SDK activated later. Events are turned into JSON text and handed to Report, while
 * revenue is copied field by field into SDK structures. Start and the pause callback keep the SDK
 * session in step with the application.
 */
#include "kit/analytics/AppmetricaAnalyticsProvider.hpp"

#include <stdexcept>

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "engine/JsonText.hpp"
#include "kit/MorvaskSettings.hpp"
#include "kit/SdkHost.hpp"

namespace morvask {

namespace {

sdk::AppMetricaAdType ToSdkAdType(AdRevenueData::AdTypeEnum type) {
    using T = AdRevenueData::AdTypeEnum;
    switch (type) {
        case T::Banner:
            return sdk::AppMetricaAdType::Banner;
        case T::Interstitial:
            return sdk::AppMetricaAdType::Interstitial;
        case T::Mrec:
            return sdk::AppMetricaAdType::Mrec;
        case T::Native:
            return sdk::AppMetricaAdType::Native;
        case T::Rewarded:
            return sdk::AppMetricaAdType::Rewarded;
        case T::Other:
            return sdk::AppMetricaAdType::Other;
    }
    // Reached only by a value outside the enum, such as one cast from an integer. Without a
    // default case the compiler can warn when a new ad type is not handled.
    return sdk::AppMetricaAdType::Other;
}

const Decimal kMillion = Decimal::FromInt(1000000);

}  // namespace

sdk::AppMetricaSdk& AppmetricaAnalyticsProvider::Sdk() const {
    return SdkHost::Of(engine()).Sdks().AppMetrica();
}

// Missing settings count as disabled. The reporting option and isInitialized must be set before
// SubscribeToLog, because it tests both.
void AppmetricaAnalyticsProvider::InitializeOnAwake() {
    const auto settings = MorvaskSettings::Load(engine());
    isEnabled = settings && settings->isAppMetricaActive;
    if (!isEnabled) {
        isInitialized = false;
        return;
    }
    _exceptionsReporting = settings->exceptionReporting;
    isInitialized = Sdk().IsActivated();
    // The component may have been enabled before the service set it up.
    if (isActiveAndEnabled()) SubscribeToLog();
    OnInitializeComplete.Raise();
}

// The SDK is asked again on each send until it reports activation; after that the answer is kept.
// A disabled provider returns before touching the SDK.
bool AppmetricaAnalyticsProvider::Ready() {
    if (!isEnabled) return false;
    if (!isInitialized) isInitialized = Sdk().IsActivated();
    return isInitialized;
}

// A null pointer selects the SDK call without parameters. The buffer is sent after each event, so
// the event does not wait for the SDK's own schedule.
bool AppmetricaAnalyticsProvider::Report(const std::string& eventName,
                                         const std::string* jsonParameters) {
    if (!Ready()) return false;
    if (jsonParameters)
        Sdk().ReportEvent(eventName, *jsonParameters);
    else
        Sdk().ReportEvent(eventName);
    Sdk().SendEventsBuffer();
    return true;
}

bool AppmetricaAnalyticsProvider::TrySendEvent(const std::string& eventName) {
    return Report(eventName, nullptr);
}

bool AppmetricaAnalyticsProvider::TrySendEvent(const std::string& eventName,
                                               const std::string& value) {
    engine::Json params = engine::Json::object();
    // The value becomes a key with empty text: "win" gives {"win":""}.
    params[value] = "";
    const std::string text = engine::DumpJson(params);
    return Report(eventName, &text);
}

bool AppmetricaAnalyticsProvider::TrySendEvent(const std::string& eventName,
                                               const AnalyticsDictionary& values) {
    const std::string text = engine::DumpJson(engine::Json(values));
    return Report(eventName, &text);
}

bool AppmetricaAnalyticsProvider::TrySendEvent(const std::string& eventName,
                                               const AnalyticsParams& data) {
    engine::Json params = engine::Json::object();
    for (const auto& [name, value] : data) {
        // Assigning a repeated name would silently overwrite the earlier value, so it throws
        // instead. This happens before Report, so no part of the event is sent.
        if (params.contains(name))
            throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                        name);
        params[name] = value;
    }
    const std::string text = engine::DumpJson(params);
    return Report(eventName, &text);
}

bool AppmetricaAnalyticsProvider::TrySendAdRevenue(const std::string&,
                                                   const AdRevenueData& adRevenue) {
    if (!Ready()) return false;
    sdk::AppMetricaAdRevenue r;
    r.adRevenue = adRevenue.AdRevenue.ToDouble();
    r.currency = adRevenue.Currency;
    r.adType = ToSdkAdType(adRevenue.AdType);
    r.adNetwork = adRevenue.AdNetwork;
    r.adUnitId = adRevenue.AdUnitId;
    r.adUnitName = adRevenue.AdUnitName;
    r.adPlacementId = adRevenue.AdPlacementId;
    r.adPlacementName = adRevenue.Placement;
    r.precision = adRevenue.Precision;
    // Without a payload the SDK structure keeps its default.
    if (adRevenue.Payload) r.payload = *adRevenue.Payload;
    Sdk().ReportAdRevenue(r);
    Sdk().SendEventsBuffer();
    return true;
}

// Reports the localized price with its currency, not the USD price. The event name and the extra
// values are not used.
bool AppmetricaAnalyticsProvider::TrySendRevenue(const std::string&, const RevenueData& revenue,
                                                 const AnalyticsDictionary*) {
    if (!Ready()) return false;
    // Truncation drops what is finer than a millionth: 1.2345678 becomes 1,234,567.
    sdk::AppMetricaRevenue r;
    // In decimal, so 4.99 gives 4,990,000 and not 4,989,999.
    r.priceMicros = (revenue.LocalizedPrice * kMillion).Truncate();
    r.currency = revenue.CurrencyCode;
    r.productId = revenue.ProductID;
    r.quantity = revenue.Quantity;
    r.payload = revenue.Payload;
    r.receipt = {revenue.Data, revenue.Signature, revenue.TransactionID};
    Sdk().ReportRevenue(r);
    Sdk().SendEventsBuffer();
    return true;
}

void AppmetricaAnalyticsProvider::Start() {
    if (isInitialized && isEnabled) Sdk().ResumeSession();
}

void AppmetricaAnalyticsProvider::OnApplicationPause(bool paused) {
    // A repeated callback with the same state is ignored, so the SDK does not get two pauses or
    // two resumes in a row from here.
    if (!isInitialized || paused == _actualPauseStatus) return;
    _actualPauseStatus = paused;
    if (paused)
        Sdk().PauseSession();
    else
        Sdk().ResumeSession();
}

void AppmetricaAnalyticsProvider::SubscribeToLog() {
    // Both InitializeOnAwake and OnEnable lead here, in either order. The Active test keeps a
    // second subscription from reporting each exception twice.
    if (!isInitialized || !_exceptionsReporting || logSubscription.Active()) return;
    logSubscription = engine().log.logMessageReceived.Subscribe(
        [this](const std::string& message, const std::string& stackTrace, engine::LogType type) {
            if (type == engine::LogType::Exception) Sdk().ReportError(message, stackTrace);
        });
}

void AppmetricaAnalyticsProvider::OnEnable() {
    SubscribeToLog();
}

// Dropping the token stops the reports while the component is disabled; OnEnable subscribes anew.
void AppmetricaAnalyticsProvider::OnDisable() {
    logSubscription.Reset();
}

}  // namespace morvask
