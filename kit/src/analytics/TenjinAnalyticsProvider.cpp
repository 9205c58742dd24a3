/*
 * Connects to Tenjin and sends it events, purchases, ad revenue and conversion values. Start and
 * each gain of focus call Connect, which fetches the SDK instance and runs Connected; that links
 * the optional AppLovin and AppMetrica sources and sends the waiting events. Running counts and
 * totals live in PlayerPrefs and are updated even before the SDK is ready, since conversion values
 * are derived from them. Conversion values pass through WindowOpen, which limits when they may go
 * out, and end in PassOn.
 */
#include "kit/analytics/TenjinAnalyticsProvider.hpp"

#include <chrono>

#include "AdsServiceLookup.hpp"
#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "engine/PlayerPrefs.hpp"
#include "kit/SdkHost.hpp"
#include "kit/ads/AdsService.hpp"
#include "kit/ads/AppLovinAdsProvider.hpp"
#include "kit/analytics/AnalyticsService.hpp"
#include "kit/analytics/AppmetricaAnalyticsProvider.hpp"

namespace morvask {

namespace {

constexpr auto kSendInterval = std::chrono::hours(24);

void Say(const std::string& line) {
    engine::Debug::Log(line);
}

}  // namespace

// Leaves isEnabled true only with loaded settings and a key that is not empty. Connect and
// Connected rely on this when they use settings without a null check.
void TenjinAnalyticsProvider::InitializeOnAwake() {
    settings = MorvaskSettings::Load(engine());
    apiKey = settings ? settings->tenjinApiKeyAndroid : std::string();
    isEnabled = settings && settings->isTenjinActive;
    if (isEnabled && apiKey.empty()) {
        engine::Debug::LogError("[TJ] tenjinApiKeyAndroid is empty in the settings; Tenjin is off");
        isEnabled = false;
    }
}

void TenjinAnalyticsProvider::InitializeOnStart() {
    Say("[TJ] Connect on start");
    Connect();
}

// Regaining focus runs the whole connection again, so everything Connect and Connected do has to
// bear repetition.
void TenjinAnalyticsProvider::OnApplicationFocus(bool focused) {
    if (!focused) return;
    Say("[TJ] Connect on focus");
    Connect();
}

void TenjinAnalyticsProvider::Connect() {
    if (!isEnabled) return;
    sdk::TenjinSdk& tenjin = SdkHost::Of(engine()).Sdks().Tenjin();
    tenjinInstance = tenjin.GetInstance(apiKey);
    // Without an instance Connected is not reached, so waiting events stay queued for the next
    // attempt.
    if (!tenjinInstance) return;
    tenjinInstance->SetDebug(true);
    // Converted by number, so the store type in the settings must use the SDK's values.
    tenjinInstance->SetAppStoreType(sdk::AppStoreType(settings->storeType));
    tenjinInstance->Connect();
    Connected();
}

void TenjinAnalyticsProvider::Connected() {
    // Connected runs on every focus, and these flags keep each link to one success. They are set
    // once the other provider is found, so a fruitless search is repeated at the next connection.
    if (settings->isSubscribeAppLovinImpressions && !impressionsLinked) LinkImpressions();
    if (settings->isAppmetricaImportAttributionInfo && !attributionImported) ImportAttribution();
    Say("[TJ] Initialization complete");
    isInitialized = true;
    // Offered on every connection, but WindowOpen decides whether it goes out.
    TrySendConversionValue(1, TenjinConversionType::Low);
    for (WaitingMessages& message : TakeWaitingMessages()) {
        // Only the first key is used, because TrySendEvent stores its text as the single key of
        // the dictionary.
        if (message.data && !message.data->empty())
            tenjinInstance->SendEvent(message.eventMessage, message.data->begin()->first);
        else
            tenjinInstance->SendEvent(message.eventMessage);
    }
}

void TenjinAnalyticsProvider::LinkImpressions() {
    Say("[TJ] Subscribe ILRD");
    AdsService* ads = FindAdsService(engine());
    AdsProvider* found = nullptr;
    if (!ads || !ads->TryGetProvider(AdsProviderType::AppLovin, found)) return;
    auto* appLovin = dynamic_cast<AppLovinAdsProvider*>(found);
    if (!appLovin) return;
    // Set before AppLovin is ready, so that a focus change during the wait does not subscribe a
    // second time.
    impressionsLinked = true;
    auto link = [this] {
        Say("[TJ] Subscribe ILRD success");
        // Tested when the link is made, since that may be long after the subscription and a later
        // Connect may have replaced the instance with null.
        if (tenjinInstance) tenjinInstance->SubscribeMediationImpressions();
    };
    if (appLovin->IsInitialized()) {
        link();
        return;
    }
    // Works once: the handler links first and then gives up its own subscription.
    impressionsWait = appLovin->OnInitializeComplete.Subscribe([this, link] {
        link();
        impressionsWait.Reset();
    });
}

void TenjinAnalyticsProvider::ImportAttribution() {
    AnalyticsService* service = AnalyticsService::Instance();
    AnalyticsProvider* found = nullptr;
    if (!service || !service->TryGetProvider(AnalyticsProviderType::AppMetrica, found)) return;
    auto* appMetrica = dynamic_cast<AppmetricaAnalyticsProvider*>(found);
    if (!appMetrica) return;
    // Marks the request as made while AppMetrica may still be starting, which keeps later
    // connections from asking again.
    attributionImported = true;
    Say("[TJ] Appmetrica Import Attribution Info");
    if (appMetrica->IsInitialized()) {
        RequestAttribution(true);
        return;
    }
    attributionWait = appMetrica->OnInitializeComplete.Subscribe([this] {
        RequestAttribution(false);
        attributionWait.Reset();
    });
}

void TenjinAnalyticsProvider::RequestAttribution(bool logSuccess) {
    if (!tenjinInstance) return;
    // Captured on its own, so the callback needs the provider's handle only to learn whether it
    // still lives. The engine itself must outlast the request.
    engine::Engine* e = &engine();
    tenjinInstance->GetAttributionInfo(
        [e, logSuccess, self = engine::Handle<TenjinAnalyticsProvider>(this)](
            const std::map<std::string, std::string>& data) {
            if (!self) return;
            if (logSuccess) Say("[TJ] Appmetrica Import Attribution Info success");
            SdkHost::Of(*e).Sdks().AppMetrica().ReportExternalAttribution("tenjin", data);
        });
}

bool TenjinAnalyticsProvider::TrySendEvent(const std::string& eventName) {
    if (!isEnabled) return false;
    // Without an instance the event is queued for Connected. With an instance but before
    // isInitialized is set, it is refused and not queued.
    if (!tenjinInstance) {
        if (AddWaitingMessage({eventName, std::nullopt}))
            engine::Debug::LogWarning("Tenjin is not init yet. Event " + eventName +
                                      " was postponed pending completion of initialization");
        return false;
    }
    if (!isInitialized) return false;
    tenjinInstance->SendEvent(eventName);
    return true;
}

bool TenjinAnalyticsProvider::TrySendEvent(const std::string& eventName, const std::string& value) {
    if (!isEnabled) return false;
    if (!tenjinInstance) {
        AnalyticsDictionary data;
        // Stored as a key with a null value; Connected reads it back as the first key and sends it
        // as the event's value.
        data[value] = nullptr;
        if (AddWaitingMessage({eventName, std::move(data)}))
            engine::Debug::LogWarning("Tenjin is not init yet. Event " + eventName +
                                      " was postponed pending completion of initialization");
        return false;
    }
    if (!isInitialized) return false;
    tenjinInstance->SendEvent(eventName, value);
    return true;
}

bool TenjinAnalyticsProvider::Unsupported() const {
    engine::Debug::LogError("Tenjin now is not supported!");
    return false;
}

bool TenjinAnalyticsProvider::TrySendAdRevenue(const std::string& eventName,
                                               const AdRevenueData& adRevenue) {
    // The ad is counted before any readiness test, so ads watched while Tenjin is off or not yet
    // connected still enter the totals.
    engine::PlayerPrefs& prefs = engine().prefs();
    {
        // Groups the two writes; the enclosing block ends the batch before the total is read back
        // below.
        auto batch = engine::PlayerPrefs::Batch(prefs);
        prefs.SetInt(kAdsWatchedKey, prefs.GetInt(kAdsWatchedKey, 0) + 1);
        prefs.SetFloat(kTotalAdsRevenueKey,
                       prefs.GetFloat(kTotalAdsRevenueKey, 0) + adRevenue.AdRevenue.ToFloat());
    }
    if (!isInitialized) return false;
    // The precision decides only about the conversion value. The ad itself is already in the
    // total, and its revenue event still goes out.
    if (adRevenue.RevenuePrecision.empty() || adRevenue.RevenuePrecision == "undefined") {
        engine::Debug::LogWarning("Ad revenue precision is empty or undefined! Break!");
    } else {
        // Read after the update above, so the total includes this ad.
        const Decimal total = Decimal::FromFloat(prefs.GetFloat(kTotalAdsRevenueKey, 0));
        TrySendConversionValue(
            TenjinConversionValueData::GetAdImpressionByCurrencyValue(total).conversionValueIndex,
            CoarseOf(total));
    }
    const std::string revenue = adRevenue.AdRevenue.ToString();
    Say("[TJ] Try send ad revenue " + revenue);
    if (tenjinInstance) tenjinInstance->SendEvent(eventName, revenue);
    return true;
}

// The event name and the extra data are not used: a purchase goes out as a Tenjin transaction, not
// as a named event.
bool TenjinAnalyticsProvider::TrySendRevenue(const std::string&, const RevenueData& revenue,
                                             const AnalyticsDictionary*) {
    engine::PlayerPrefs& prefs = engine().prefs();
    {
        auto batch = engine::PlayerPrefs::Batch(prefs);
        // As with ads, the purchase enters the count and the total before readiness is tested.
        prefs.SetInt(kIapsPaidKey, prefs.GetInt(kIapsPaidKey, 0) + 1);
        prefs.SetFloat(kTotalIapRevenueKey,
                       prefs.GetFloat(kTotalIapRevenueKey, 0) + revenue.Price.ToFloat());
    }
    if (!isInitialized) return false;
    Say("[TJ] Try send iap revenue");
    if (tenjinInstance) {
        // An amount goes with its own currency: the US-dollar cost when the table knows it,
        // else the store's price in the store's currency.
        const bool knownCost = revenue.Price > Decimal();
        tenjinInstance->Transaction(revenue.ProductID, knownCost ? "USD" : revenue.CurrencyCode,
                                    revenue.Quantity,
                                    (knownCost ? revenue.Price : revenue.LocalizedPrice).ToDouble(),
                                    {}, revenue.Data, revenue.Signature);
    }
    return true;
}

// Both limits are exclusive: 0.5 is Low, 0.51 and 1 are Medium, 1.01 is High. FromUnits(5, 1) is
// 0.5.
TenjinConversionType TenjinAnalyticsProvider::CoarseOf(Decimal total) {
    if (total > Decimal::FromInt(1)) return TenjinConversionType::High;
    if (total > Decimal::FromUnits(5, 1)) return TenjinConversionType::Medium;
    return TenjinConversionType::Low;
}

// A missing key and unreadable text both give nullopt, but only the latter is logged.
std::optional<engine::WallTime> TenjinAnalyticsProvider::ReadTime(const char* key) const {
    engine::PlayerPrefs& prefs = engine().prefs();
    if (!prefs.HasKey(key)) return std::nullopt;
    const std::string text = prefs.GetString(key);
    if (auto time = engine::ParseIso8601(text)) return time;
    engine::Debug::LogWarning(std::string("[TJ] ") + key + " holds \"" + text +
                              "\", which is no ISO-8601 UTC time; it counts as absent");
    return std::nullopt;
}

void TenjinAnalyticsProvider::WriteTime(const char* key, engine::WallTime time) {
    engine().prefs().SetString(key, engine::FormatIso8601(time));
}

// Fills install and last for the caller and stores now as the install time when none can be read.
bool TenjinAnalyticsProvider::WindowOpen(engine::WallTime& install, engine::WallTime& last,
                                         engine::WallTime now) {
    if (auto stored = ReadTime(kInstallTimeKey)) {
        install = *stored;
    } else {
        install = now;
        WriteTime(kInstallTimeKey, now);
    }
    // With no recorded send, last equals now, so only the first test below can open the window.
    last = ReadTime(kLastConversionTimeKey).value_or(now);
    // Open for the first 24 hours after install, then only when more than 24 hours have passed
    // since the last send. A value sent 30 hours after install closes it until past hour 54.
    return now <= install + kSendInterval || now > last + kSendInterval;
}

void TenjinAnalyticsProvider::TrySendConversionValue(int value, TenjinConversionType coarse) {
    const engine::WallTime now = engine().wallClock().Now();
    engine::WallTime install, last;
    if (!WindowOpen(install, last, now)) return;
    Say("[TJ] Send conversation value: " + std::to_string(value) + " " +
        std::string(TenjinConversionTypeName(coarse)));
    PassOn(value);
    // The time is written only after a value was passed on; a closed window must not push the next
    // one further away.
    WriteTime(kLastConversionTimeKey, now);
}

// Unlike the overload above, takes its value from the stored counters and logs the window even
// when it is closed.
void TenjinAnalyticsProvider::TrySendConversionValue() {
    const engine::WallTime now = engine().wallClock().Now();
    engine::WallTime install, last;
    const bool open = WindowOpen(install, last, now);
    Say("[TJ] TrySendConversionValue " + engine::FormatIso8601(install) + " " +
        engine::FormatIso8601(last) + " " + (open ? "True" : "False"));
    if (!open) return;
    PassOn(GetConversationValue());
    WriteTime(kLastConversionTimeKey, now);
}

void TenjinAnalyticsProvider::PassOn(int value) {
    // This platform has no postback call: the value is only logged.
    Say("[TJ] SendConversationValue " + std::to_string(value));
}

void TenjinAnalyticsProvider::SendIapConversionValue(const RevenueData& revenue) {
    // A price equal to the default marks a product whose cost was not found, for which no value
    // can be chosen.
    if (revenue.Price == Decimal()) {
        engine::Debug::LogError("Unknown real cost in USD for " + revenue.ProductID + "! Break!");
        return;
    }
    // A subscription has a fixed value and counts as High, whatever the total is.
    if (revenue.ProductType == ProductType::Subscription) {
        TrySendConversionValue(TenjinConversionValueData::GetSubscription().conversionValueIndex,
                               TenjinConversionType::High);
        return;
    }
    // Reads the total that TrySendRevenue keeps and adds nothing itself, so this purchase is
    // included only if that method ran first.
    const Decimal total = Decimal::FromFloat(engine().prefs().GetFloat(kTotalIapRevenueKey, 0));
    TrySendConversionValue(
        TenjinConversionValueData::GetIapRevenueByPrice(total).conversionValueIndex,
        CoarseOf(total));
}

// Counts the thresholds that lie below the number of watched ads and adds 48 once anything was
// bought. With thresholds 2, 5 and 10, six ads give 2, or 50 for a buyer. The count stops at the
// first threshold not below the number, so the list must ascend; reaching a threshold exactly does
// not pass it.
int TenjinAnalyticsProvider::GetConversationValue() const {
    const engine::PlayerPrefs& prefs = engine().prefs();
    const int watched = prefs.GetInt(kAdsWatchedKey, 0);
    int n = 0;
    while (n < int(adsWatchedThresholds.size()) && adsWatchedThresholds[size_t(n)] < watched) ++n;
    return prefs.GetInt(kIapsPaidKey, 0) <= 0 ? n : n + 48;
}

int TenjinAnalyticsProvider::LoadConversionValue() {
    engine::PlayerPrefs& prefs = engine().prefs();
    const std::string stamp = prefs.GetString(CONVERSATION_VALUE_TIME_SAVE_KEY, "-");
    std::optional<engine::WallTime> saved;
    // The placeholder "-" means that no time was saved; skipping ReadTime avoids a warning about
    // it.
    if (stamp != "-") saved = ReadTime(CONVERSATION_VALUE_TIME_SAVE_KEY);
    // A value without a readable time, or one 24 hours old or more, is overwritten with -1, which
    // also stands for no value at all.
    if (!saved || engine().wallClock().Now() - *saved >= std::chrono::hours(24)) {
        prefs.SetInt(CONVERSATION_VALUE_SAVE_KEY, -1);
        return -1;
    }
    return prefs.GetInt(CONVERSATION_VALUE_SAVE_KEY, -1);
}

void TenjinAnalyticsProvider::SaveConversationValue(int value) {
    // Value and time are written in one batch because they belong together: LoadConversionValue
    // discards a value that has no valid time.
    auto batch = engine::PlayerPrefs::Batch(engine().prefs());
    engine().prefs().SetInt(CONVERSATION_VALUE_SAVE_KEY, value);
    WriteTime(CONVERSATION_VALUE_TIME_SAVE_KEY, engine().wallClock().Now());
}

}  // namespace morvask
